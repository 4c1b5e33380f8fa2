#include "game/frontend/NativeShare.h"

void NativeShare::Share() {}
