#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/world/CourseEnemy.h"

class GameManager;
class PlayerManager;

// Places the road objects of a course, one per new road segment, and the
// starting grid on the first race after the menu.
class EnemyManager : public engine::Component {
  public:
    engine::Handle<GameManager> gameManager;
    engine::Handle<PlayerManager> playerManager;
    engine::TemplateRef enemyDemoPrefab;
    std::vector<CourseEnemy> coursesEnemy;
    std::vector<CourseEnemy> coursesEnemyLevel2;
    std::vector<engine::Vec2> rangeSpawnPositionArray;

    static void Describe(engine::Fields<EnemyManager>& f);
    void Start() override;

    void SpawnEnemy(engine::Vec3 mapPos);
    void DisablePotholesInScreen();

    // Read by tests and the autopilot.
    engine::Vec2 RangeSpawnPosition() const { return rangeSpawnPosition; }
    int ListLength() const { return static_cast<int>(listEnemiesPrefab.size()); }
    int NextIndex() const { return listEnemiesPrefabIndex; }

  private:
    void CreateEnemyDemo();
    void InitListEnemiesPrefab();
    float RandomOffsetY();
    float GetLastEnemyPosY();
    float ReferenceY(const engine::Transform& child) const;

    engine::Vec2 rangeSpawnPosition{};
    std::vector<const engine::Template*> listEnemiesPrefab;
    int listEnemiesPrefabIndex = 0;
    engine::Handle<engine::GameObject> lastEnemy;
};
