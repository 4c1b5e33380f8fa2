#pragma once

// Makes every game component known to the scene loader by its name.
void RegisterGameComponents();
