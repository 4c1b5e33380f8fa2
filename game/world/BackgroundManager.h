#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/world/Course.h"

namespace engine {
class SpriteRenderer;
}
class GameManager;
class PlayerManager;
class EnemyManager;

// Streams the current course as road segments scrolling at the car's speed,
// and drives the mini map and the flyover launch.
class BackgroundManager : public engine::Component {
  public:
    engine::Handle<GameManager> gameManager;
    engine::Handle<PlayerManager> playerManager;
    engine::Handle<EnemyManager> enemyManager;
    engine::Handle<engine::SpriteRenderer> miniMap;
    engine::Handle<engine::GameObject> startFlag;
    engine::Handle<engine::GameObject> finishFlag;
    engine::Handle<engine::GameObject> miniCar;
    engine::TemplateRef finishBoxPrefab;
    engine::TemplateRef superManPrefab;
    std::vector<Course> courses;
    // World units the mini-map strip keeps clear of the view's bottom edge
    // and of its top edge (where the top bar lies over the view).
    engine::Vec2 miniMapClearance{0, 0};

    static void Describe(engine::Fields<BackgroundManager>& f);
    void Start() override;

    void UpdateMiniMap();
    void StartGame();
    // One step of the scroll: the road moves down by d. The scroll routine
    // calls it every frame with the car's speed times the frame time.
    void ScrollStep(float d);

    // Read by tests and the autopilot.
    const std::vector<engine::Handle<engine::GameObject>>& maps() const { return listMaps; }
    float CourseDistance() const { return courseDistance; }
    int CourseLength() const { return static_cast<int>(listMapsPrefab.size()); }
    int NextMapIndex() const { return listMapsPrefabIndex; }
    bool SuperManFlying() const { return superManFlying; }

  private:
    void InitListMapsPrefab();
    void SpawnFirstMaps();
    void SpawnNextMap();
    engine::Routine MoveMaps();
    void UpdateMiniMap(float d);
    void CheckSuperManFlying();
    void MeasureCamera();

    std::vector<const engine::Template*> listMapsPrefab;
    std::vector<engine::Handle<engine::GameObject>> listMaps;
    engine::RoutineHandle moveMapCourtine;
    int listMapsPrefabIndex = 0;
    float courseDistance = 0;
    float miniDistance = 0;
    float scaleFactor = 0;
    engine::Vec3 miniCarPos{};
    bool superManFlying = false;
    bool started = false;
    float maxHeightCamera = 0;
    float minHeightCamera = 0;
};
