/*
 * Declares the finish line component, whose creator must call Reference before the first Update,
 * as both handles are used there.
 */
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class GameManager;
class PlayerManager;

// The finish line: takes the course's x and width and reports the win once.
class FinishBox : public engine::Component {
  public:
    // Both arrays are indexed by SaveManager::courseIndex.
    std::vector<float> xPositionArray;
    std::vector<float> widthArray;
    // The win comes while the line is still this far above the player.
    float distance = 0.434f;

    static void Describe(engine::Fields<FinishBox>& f);
    void Start() override;
    void Update() override;
    void Reference(engine::Handle<GameManager> gm, engine::Handle<PlayerManager> pm) {
        gameManager = gm;
        playerManager = pm;
    }
    bool Won() const { return win; }

  private:
    bool win = false;
    engine::Handle<GameManager> gameManager;
    engine::Handle<PlayerManager> playerManager;
};
