/*
 * Finds the remaining preview distance on whichever road component an object carries, trying
 * EnemyController, PetrolController and Movement in turn, so the first one present decides.
 */
#include "game/world/RoadPreview.h"

#include "engine/core/GameObject.h"
#include "game/world/EnemyController.h"
#include "game/world/Movement.h"
#include "game/world/PetrolController.h"

float RoadPreview::Left(const engine::GameObject& o) {
    if (const auto* e = o.GetComponent<EnemyController>()) return e->preview.left;
    if (const auto* p = o.GetComponent<PetrolController>()) return p->preview.left;
    if (const auto* m = o.GetComponent<Movement>()) return m->preview.left;
    return 0;
}
