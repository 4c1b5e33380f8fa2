/*
 * Unrolls the current course into a flat list of road segment templates and streams them past the
 * view. Start lays the first two segments; StartGame measures the view and mini map and starts the
 * routine that calls ScrollStep frame after frame. listMaps is ordered from lowest to highest, so
 * segments leave at its front and join at its back. Each segment that joins also asks the enemy
 * manager for one road object, and the distance scrolled moves the mini-map marker, whose progress
 * launches the flyover.
 */
#include "game/world/BackgroundManager.h"

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"
#include "game/world/EnemyManager.h"
#include "game/world/FinishBox.h"
#include "game/world/MapElement.h"
#include "game/world/TemplateData.h"

using namespace engine;

namespace {

float HeightOf(const GameObject& map) {
    return map.Require<MapElement>().height;
}

// A segment's position is its bottom edge, so one at y 4 with height 10 ends at 14, where the next
// begins.
float TopOf(const GameObject& map) {
    return map.transform().position().y + HeightOf(map);
}

} // namespace

// miniMapClearance is the one field not marked required; its default keeps nothing clear.
void BackgroundManager::Describe(Fields<BackgroundManager>& f) {
    f.required("gameManager", &BackgroundManager::gameManager)
        .required("playerManager", &BackgroundManager::playerManager)
        .required("enemyManager", &BackgroundManager::enemyManager)
        .required("miniMap", &BackgroundManager::miniMap)
        .required("startFlag", &BackgroundManager::startFlag)
        .required("finishFlag", &BackgroundManager::finishFlag)
        .required("miniCar", &BackgroundManager::miniCar)
        .required("finishBoxPrefab", &BackgroundManager::finishBoxPrefab)
        .required("superManPrefab", &BackgroundManager::superManPrefab)
        .required("courses", &BackgroundManager::courses)("miniMapClearance",
                                                          &BackgroundManager::miniMapClearance);
}

void BackgroundManager::Start() {
    InitListMapsPrefab();
    SpawnFirstMaps();
}

// Sums the way to the finish line while filling the list. Five segments of height 10 reach 50,
// then the last takes off 10 + 9 and leaves 31: three whole segments and a tenth of the fourth.
// The last height stands in for the one before it too, so the sum is exact when both are equally
// tall.
void BackgroundManager::InitListMapsPrefab() {
    const std::vector<PartOfBackground>& parts =
        courses.at(static_cast<size_t>(SaveManager::courseIndex)).courseData;
    for (size_t e = 0; e < parts.size(); ++e) {
        const PartOfBackground& part = parts[e];
        float h = templatedata::Number(*part.map, "MapElement", "height", 0);
        for (int k = 0; k < part.count; ++k) {
            listMapsPrefab.push_back(part.map.ptr);
            courseDistance += h;
            // The last map is the run-out beyond the finish line, which
            // stands 10 % up the map before it.
            if (e + 1 == parts.size() && k + 1 == part.count) courseDistance -= h + 0.9f * h;
        }
    }
}

// These two segments get neither road objects nor a finish line, which come from SpawnNextMap
// alone. A course therefore needs at least four segments for its line to appear.
void BackgroundManager::SpawnFirstMaps() {
    float y = 0;
    for (int i = 0; i < 2 && listMapsPrefabIndex < CourseLength(); ++i) {
        const Template& t = *listMapsPrefab[static_cast<size_t>(listMapsPrefabIndex++)];
        GameObject& map = Instantiate(t, {templatedata::Position(t).x, y, 0}, {}, &transform());
        listMaps.push_back(map.handle());
        y += HeightOf(map);
    }
}

// Also during a race, when the window changes shape: the car marker keeps its
// share of the way, and the road streams up to the view's new top edge.
void BackgroundManager::UpdateMiniMap() {
    const Camera& cam = Camera::requireMain();
    // Taken before the flags move, while miniDistance still matches their old places. A marker at
    // 3 on a strip from 2 to 6 gives 0.25, and is put back a quarter of the way along the new
    // strip below.
    const float progress = started && miniDistance != 0
                               ? (miniCarPos.y - startFlag->transform().position().y) / miniDistance
                               : 0.0f;
    const float h = 2 * cam.orthographicSize;
    const float camY = cam.transform().position().y;
    const float low = camY - cam.orthographicSize + miniMapClearance.x;
    const float high = camY + cam.orthographicSize - miniMapClearance.y;
    Vec3 m = miniMap->transform().position();
    miniMap->size = {miniMap->size.x, high - low};
    miniMap->transform().setPosition({m.x, (low + high) / 2, m.z});
    Vec3 s = startFlag->transform().position();
    startFlag->transform().setPosition({s.x, 0.2f * h, 0});
    miniCar->transform().setPosition(startFlag->transform().position());
    // At the strip's top end, clear of the top bar.
    Vec3 f = finishFlag->transform().position();
    finishFlag->transform().setPosition({f.x, high, 0});
    // Before the race the marker just rests on the start flag; StartGame does the measuring.
    if (!started) return;
    MeasureCamera();
    miniDistance = finishFlag->transform().position().y - startFlag->transform().position().y;
    scaleFactor = courseDistance != 0 ? miniDistance / courseDistance : 0;
    miniCarPos = miniCar->transform().position();
    miniCarPos.y += progress * miniDistance;
    miniCar->transform().setPosition(miniCarPos);
}

// ScrollStep compares against these stored edges, so a camera change during the race has to come
// through UpdateMiniMap to be noticed.
void BackgroundManager::MeasureCamera() {
    const Camera& cam = Camera::requireMain();
    const float camY = cam.transform().position().y;
    maxHeightCamera = camY + cam.orthographicSize;
    minHeightCamera = camY - cam.orthographicSize;
}

// Needs the course distance from Start and the flags already in place. Call it once per race, as
// each call starts its own scroll chain.
void BackgroundManager::StartGame() {
    MeasureCamera();
    miniDistance = finishFlag->transform().position().y - startFlag->transform().position().y;
    scaleFactor = courseDistance != 0 ? miniDistance / courseDistance : 0;
    miniCarPos = miniCar->transform().position();
    started = true;
    moveMapCourtine = StartCoroutine(MoveMaps());
}

// Waits, does one step, then hands over to a fresh copy of itself and ends, so the handle is
// renewed with each step.
Routine BackgroundManager::MoveMaps() {
    co_await NextFrame{};
    ScrollStep(playerManager->GetSpeed() * deltaTime());
    moveMapCourtine = StartCoroutine(MoveMaps());
}

// Objects already gone are dropped first, because the lines after it dereference every handle. At
// most one segment leaves and one joins per step.
void BackgroundManager::ScrollStep(float d) {
    std::erase_if(listMaps, [](const Handle<GameObject>& m) { return !m || m->destroying(); });
    for (auto& m : listMaps)
        m->transform().translate({0, -d, 0});
    UpdateMiniMap(d);
    CheckSuperManFlying();
    if (!listMaps.empty() && TopOf(*listMaps.front()) <= minHeightCamera) {
        Destroy(listMaps.front().get());
        listMaps.erase(listMaps.begin());
    }
    if (!listMaps.empty() && TopOf(*listMaps.back()) <= maxHeightCamera) SpawnNextMap();
}

void BackgroundManager::SpawnNextMap() {
    // A course that runs out of segments before the win just ends its road.
    if (listMapsPrefabIndex >= CourseLength() || listMaps.empty()) return;
    const GameObject& last = *listMaps.back();
    Vec3 lp = last.transform().position();
    float y = lp.y + HeightOf(last);
    const Template& t = *listMapsPrefab[static_cast<size_t>(listMapsPrefabIndex++)];
    GameObject& map = Instantiate(t, {templatedata::Position(t).x, y, lp.z}, {}, &transform());
    listMaps.push_back(map.handle());
    Vec3 mp = map.transform().position();

    // The index has already moved on, so this is true for the last segment but one. With five
    // segments it is the fourth, index 3. The line is made its child so that it moves down with
    // the road.
    if (listMapsPrefabIndex == CourseLength() - 1) {
        const Template& ft = *finishBoxPrefab;
        Vec3 at{templatedata::Position(ft).x, mp.y + 0.1f * HeightOf(map), mp.z};
        GameObject& line = Instantiate(ft, at, templatedata::Rotation(ft), &map.transform());
        line.Require<FinishBox>().Reference(gameManager, playerManager);
    }
    enemyManager->SpawnEnemy(mp);
}

// scaleFactor turns road units into strip units: a strip of 4 for a course of 400 gives 0.01, so a
// step of 2 moves the marker by 0.02.
void BackgroundManager::UpdateMiniMap(float d) {
    miniCarPos.y += scaleFactor * d;
    miniCar->transform().setPosition(miniCarPos);
}

// The flag lets the flyover start once only. With the start flag at 2 and a strip of 4, it goes
// off when the marker passes 4.6.
void BackgroundManager::CheckSuperManFlying() {
    if (miniDistance == 0) return;
    float progress = (miniCarPos.y - startFlag->transform().position().y) / miniDistance;
    if (progress > 0.65f && !superManFlying) {
        superManFlying = true;
        Trace("flyover", {{"progress", progress}});
        Instantiate(*superManPrefab, templatedata::Position(*superManPrefab), {}, nullptr);
    }
}
