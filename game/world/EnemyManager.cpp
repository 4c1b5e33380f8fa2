/*
 * Queues road objects above one another, one for each segment the background manager adds. The
 * children of this object's transform are the queue: the highest one decides where the next may
 * stand. On a view taller than the reference one, heights are worked out as the reference view
 * would see them, then raised by the lift. Start has to pick the course's list and lane range
 * before SpawnEnemy can place anything.
 */
#include "game/world/EnemyManager.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "game/core/GameManager.h"
#include "game/core/PlayingBand.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"
#include "game/world/EnemyController.h"
#include "game/world/Movement.h"
#include "game/world/PetrolController.h"

using namespace engine;

void EnemyManager::Describe(Fields<EnemyManager>& f) {
    f.required("gameManager", &EnemyManager::gameManager)
        .required("playerManager", &EnemyManager::playerManager)
        .required("enemyDemoPrefab", &EnemyManager::enemyDemoPrefab)
        .required("coursesEnemy", &EnemyManager::coursesEnemy)
        .required("coursesEnemyLevel2", &EnemyManager::coursesEnemyLevel2)
        .required("rangeSpawnPositionArray", &EnemyManager::rangeSpawnPositionArray);
}

void EnemyManager::Start() {
    if (SaveManager::firstPlay) CreateEnemyDemo();
    rangeSpawnPosition = rangeSpawnPositionArray.at(static_cast<size_t>(SaveManager::courseIndex));
    InitListEnemiesPrefab();
}

// Seven cars in two staggered columns: from a player at y -3 they stand from -2.3 up to 1.9. They
// are children too, so the first spawned object queues above them.
void EnemyManager::CreateEnemyDemo() {
    Vec3 p = playerManager->transform().position();
    for (int i = 0; i < 7; ++i) {
        Vec3 at{i % 2 == 0 ? p.x + 0.85f : p.x, p.y + 0.7f * static_cast<float>(i + 1), p.z};
        GameObject& car = Instantiate(*enemyDemoPrefab, at, {}, &transform());
        car.Require<EnemyController>().Reference(gameManager, playerManager);
    }
}

// Any level other than 0 uses the second set of lists. A run of three becomes three entries in a
// row.
void EnemyManager::InitListEnemiesPrefab() {
    const std::vector<CourseEnemy>& lists = SaveManager::level != 0 ? coursesEnemyLevel2 : coursesEnemy;
    for (const PartOfEnemy& part : lists.at(static_cast<size_t>(SaveManager::courseIndex)).courseData)
        for (int k = 0; k < part.count; ++k)
            listEnemiesPrefab.push_back(part.enemy.ptr);
}

// Where an object will stand on the reference view's road once the road now
// at the view's top edge has come down to the reference view's top: the
// spawner queues new objects against those heights, as the reference view
// does, and lifts them back by the lift.
float EnemyManager::ReferenceY(const Transform& child) const {
    const float y = child.position().y;
    const float lift = PlayingBand::lift;
    const float speed = playerManager->GetSpeed();
    // Without a lift there is nothing to convert, and a standing car would make the division below
    // fail.
    if (lift <= 0 || !PlayingBand::followsView || speed <= 0) return y;
    const GameObject& o = child.gameObject();
    const bool onRoad = !o.GetComponent<EnemyController>() && !o.GetComponent<PetrolController>();
    const float closing = onRoad ? speed : speed - SaveManager::enemySpeed;
    const float p = std::min(RoadPreview::Left(o), lift);
    // The road needs lift / speed to come down. The object falls with it for the p units of
    // preview left, then at its own closing speed. With y 10, lift 3, p 1, speed 8 and closing 4
    // that is 10 - 1 - 4 * 2 / 8 = 8. For objects fixed to the road it comes to y - lift.
    return y - p - closing * (lift - p) / speed;
}

// Also sets lastEnemy, which RandomOffsetY and SpawnEnemy read, so it has to run before them. With
// no children it returns -100 and lastEnemy stays null.
float EnemyManager::GetLastEnemyPosY() {
    lastEnemy = nullptr;
    float best = -100;
    for (Transform* child : transform().children()) {
        float y = ReferenceY(*child);
        if (y > best) {
            best = y;
            lastEnemy = child->gameObject().handle();
        }
    }
    return best;
}

// A truck on top of the queue doubles the smallest gap: on course 0 it rises from 1.25 to 2.5,
// with 4 as the other limit.
float EnemyManager::RandomOffsetY() {
    float m = 1;
    if (lastEnemy) // the highest object may be a can or a hole
        if (const EnemyController* e = lastEnemy->GetComponent<EnemyController>(); e && e->isTruck) m = 2;
    float base = SaveManager::courseIndex == 2 || SaveManager::courseIndex == 3 ? 2.25f : 1.25f;
    return Random::Range(m * base, 4.0f);
}

void EnemyManager::SpawnEnemy(Vec3 mapPos) {
    if (listEnemiesPrefab.empty()) return;
    // The list starts over when used up, so a long course repeats its objects.
    if (listEnemiesPrefabIndex >= ListLength()) listEnemiesPrefabIndex = 0;
    float lastY = GetLastEnemyPosY();
    float gap = RandomOffsetY();
    const float a = rangeSpawnPosition.x, b = rangeSpawnPosition.y;
    const bool twoLanes = SaveManager::courseIndex == 2;
    float r;
    if (twoLanes)
        r = Random::Range(0, 2) == 0 ? a : b;
    else
        r = Random::Range(a, b);
    const float lift = PlayingBand::followsView ? PlayingBand::lift : 0.0f;
    const float bottom = mapPos.y - lift;
    // Keeps the gap to the last object but never places one below the new segment's bottom. With a
    // segment at 14 and lift 3, bottom is 11: a last height of 9 plus gap 3 gives 12, while 6 plus
    // 3 falls back to 11.
    float y = lastEnemy && lastY + gap >= bottom ? lastY + gap : bottom;

    const Template& t = *listEnemiesPrefab[static_cast<size_t>(listEnemiesPrefabIndex++)];
    GameObject& obj = Instantiate(t, {mapPos.x + r, y + lift, 0}, {}, &transform());
    // Holes skip the random gap and stand 10 above the last object's reference height, keeping
    // their x.
    if (obj.CompareTag("potholes") || obj.CompareTag("hole"))
        obj.transform().setPosition({obj.transform().position().x, lastY + 10 + lift, 0});
    // Lets the object come down with the road over the extra height before it takes up its own
    // speed.
    if (lift > 0) {
        if (EnemyController* e = obj.GetComponent<EnemyController>()) e->preview.left = lift;
        if (PetrolController* p = obj.GetComponent<PetrolController>()) p->preview.left = lift;
        if (Movement* m = obj.GetComponent<Movement>()) m->preview.left = lift;
    }

    // The course lists mix cars, cans and road objects: each is wired as what it is.
    if (EnemyController* e = obj.GetComponent<EnemyController>()) {
        // The offset points across the road and relies on a range from negative to positive. For
        // -1 to 1, two lanes give 2 or -2, exactly the other lane. Elsewhere a car at -0.7 gets 1
        // + 0.2 = 1.2 and one at 0.7 gets -1.2.
        float offset;
        if (twoLanes)
            offset = r < 0 ? b - a : a - b;
        else
            offset = r < 0 ? b + (-r) / 3.5f : a - r / 3.5f;
        e->SetMoveDistance(offset);
        e->Reference(gameManager, playerManager);
    }
    if (PetrolController* p = obj.GetComponent<PetrolController>()) p->Reference(playerManager);
    if (Movement* m = obj.GetComponent<Movement>()) m->Reference(playerManager);
}

// Potholes at or above the view's top edge keep their colliders, as do objects tagged "hole".
void EnemyManager::DisablePotholesInScreen() {
    const Camera& cam = Camera::requireMain();
    const float top = cam.transform().position().y + cam.orthographicSize;
    for (Transform* child : transform().children()) {
        GameObject& o = child->gameObject();
        if (!o.CompareTag("potholes") || child->position().y >= top) continue;
        o.Require<CircleCollider2D>().enabled = false;
    }
}
