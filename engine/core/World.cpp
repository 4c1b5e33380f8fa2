/*
 * Runs the game one frame at a time and owns its objects. step() sets the clock, awakes and starts
 * waiting components, runs fixed steps, updates, routines and drawing, then destroys objects and
 * changes scene. A component waits in toAwake_, then in toStart_; its flags are checked as it
 * leaves a queue, so duplicate or inactive entries do no harm. Destroy() only marks objects, and
 * runDestruction() ends and frees them, so their pointers hold until then.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {
World* g_current = nullptr;
}

// The newest world becomes the current one and remembers its predecessor, so nested worlds must be
// destroyed in reverse order of creation.
World::World() : assets_(std::make_unique<AssetStore>()) {
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    Clear();
    g_current = previous_;
}

void World::Clear() {
    // Routines stop first, so none can resume on a component that is being torn down.
    scheduler_.stopAll();
    // Children go with their roots; destroy in reverse so OnDestroy sees a
    // world that is still whole.
    for (auto& o : objects_)
        o->destroying_ = true;
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        GameObject& o = **it;
        for (auto& c : o.components_) {
            if (c->awoken_) c->OnDestroy();
            for (Module* m : modules_)
                m->componentRemoved(*c);
        }
    }
    for (auto& o : objects_)
        o->life_.reset();
    for (auto& o : objects_)
        o->transform_.children_.clear();
    objects_.clear();
    toAwake_.clear();
    toStart_.clear();
    delayed_.clear();
}

World& World::current() {
    if (!g_current) throw std::logic_error("no engine world is running");
    return *g_current;
}
bool World::hasCurrent() {
    return g_current != nullptr;
}

// The returned reference survives later growth of objects_, which moves only the owning pointers.
// With a parent, the local placement is left as it is and now counts from that parent.
GameObject& World::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    ++objectsMade_;
    GameObject& o = *objects_.back();
    if (parent) o.transform_.setParent(parent, false);
    return o;
}

void World::componentAttached(Component& c) {
    for (Module* m : modules_)
        m->componentAdded(c);
    if (c.owner_->activeInHierarchy()) toAwake_.push_back(&c);
}

// Modules hear of both switching on and switching off. Components that were attached or left
// unstarted while the object was inactive are queued here, each at the stage it had reached.
void World::objectActivated(GameObject& o) {
    for (Module* m : modules_)
        m->activationChanged(o);
    if (!o.activeInHierarchy()) return;
    for (auto& c : o.components_) {
        if (!c->awoken_)
            toAwake_.push_back(c.get());
        else if (!c->started_)
            toStart_.push_back(c.get());
    }
}

void World::AwakePending() {
    while (!toAwake_.empty()) {
        std::vector<Component*> batch;
        // Awake may attach components and so push to toAwake_; swapping the queue out keeps this
        // loop valid, and the outer loop takes the newcomers.
        batch.swap(toAwake_);
        for (Component* c : batch) {
            if (c->awoken_ || !c->owner_->activeInHierarchy()) continue;
            c->awoken_ = true;
            c->Awake();
            toStart_.push_back(c);
        }
    }
}

void World::startPending() {
    AwakePending();
    while (!toStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(toStart_);
        for (Component* c : batch) {
            if (c->started_ || !c->owner_->activeInHierarchy()) continue;
            c->started_ = true;
            c->Start();
        }
        // Objects made by a Start are awoken here and started in the next round, so the queues are
        // empty when this returns.
        AwakePending();
    }
}

void World::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroying_) return;
    if (delay > 0) {
        // The watch tells runDestruction() whether the object died some other way in the meantime;
        // the raw pointer is used only if it did not.
        delayed_.push_back({obj->watch(), obj, time_.time + delay});
        return;
    }
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        o.destroying_ = true;
        for (Transform* c : o.transform_.children())
            mark(c->gameObject());
    };
    mark(*obj);
}

void World::KeepAcrossLoads(GameObject* obj) {
    if (!obj) return;
    // unloadScene() spares a kept object and its descendants, not its ancestors. Left attached, it
    // would point to a freed parent.
    if (obj->transform_.parent()) obj->transform_.setParent(nullptr);
    obj->kept_ = true;
}

GameObject* World::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name_ == name && !o->destroying_ && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->tag_ == tag && !o->destroying_ && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->tag_ == tag && !o->destroying_ && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

// Only notes the request: a later call in the same frame replaces it, and a negative index counts
// as none.
void World::LoadScene(int index) {
    pendingScene_ = index;
}

void World::LoadSceneNow(int index) {
    if (!sceneBuilder_) throw std::logic_error("no scene builder set");
    // Cleared before building, so a LoadScene() made by the builder or by a Start is not lost but
    // waits for the end of the next step().
    pendingScene_ = -1;
    unloadScene();
    sceneIndex_ = index;
    ++sceneLoads_;
    Trace("scene", {{"index", index}});
    sceneBuilder_(*this, index);
    // Created, then started: the scene's clock starts at its load.
    startPending();
}

void World::unloadScene() {
    for (auto& o : objects_) {
        bool kept = false;
        for (Transform* t = &o->transform_; t; t = t->parent())
            if (t->gameObject().kept_) kept = true;
        if (!kept) o->destroying_ = true;
    }
    runDestruction();
    for (Module* m : modules_)
        m->sceneUnloaded(*this);
}

// Ends an object without freeing it. Its life is reset last, so it still counts as alive during
// its own OnDestroy, and runDestruction() uses the ended life to find what to free.
void World::destroyNow(GameObject& o) {
    for (auto& c : o.components_) {
        scheduler_.stopOwnedBy(c.get());
        if (c->awoken_) c->OnDestroy();
        for (Module* m : modules_)
            m->componentRemoved(*c);
    }
    o.life_.reset();
}

void World::runDestruction() {
    if (!delayed_.empty()) {
        std::vector<Delayed> keep;
        std::vector<GameObject*> due;
        for (auto& d : delayed_) {
            if (d.watch.expired()) continue;
            // The slack keeps an object from lasting one more frame when the summed time falls a
            // hair short of its due time.
            if (time_.time + Scheduler::kTimeSlack >= d.at)
                due.push_back(d.obj);
            else
                keep.push_back(d);
        }
        delayed_.swap(keep);
        for (GameObject* o : due)
            Destroy(o);
    }
    bool any = false;
    for (auto& o : objects_)
        if (o->destroying_) {
            any = true;
            break;
        }
    if (!any) return;
    // OnDestroy may destroy more; keep going until nothing is marked.
    for (;;) {
        // Pointers are collected first because OnDestroy may create objects and reallocate
        // objects_. Each pass ends the lives it collected, so they are not picked again.
        std::vector<GameObject*> doomed;
        for (auto& o : objects_)
            if (o->destroying_ && o->life_) doomed.push_back(o.get());
        if (doomed.empty()) break;
        for (GameObject* o : doomed)
            destroyNow(*o);
    }
    auto gone = [](Component* c) { return !c->owner_->life_; };
    // The queues hold raw component pointers, so they are purged while the owners can still be
    // read.
    toAwake_.erase(std::remove_if(toAwake_.begin(), toAwake_.end(), gone), toAwake_.end());
    toStart_.erase(std::remove_if(toStart_.begin(), toStart_.end(), gone), toStart_.end());
    for (auto& o : objects_) {
        if (o->life_) continue;
        Transform& t = o->transform_;
        // Only a surviving parent needs its child list mended; a dying one goes together with its
        // list.
        if (t.parent_ && t.parent_->owner_.life_) {
            auto& sib = t.parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &t), sib.end());
        }
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return !o->life_; }),
                   objects_.end());
}

void World::forEachLive(const std::function<void(Component&)>& f) {
    // The count is taken once, so objects that f creates are not visited; indexing stays valid if
    // objects_ reallocates.
    size_t n = objects_.size();
    for (size_t i = 0; i < n; ++i) {
        GameObject& o = *objects_[i];
        if (!o.activeInHierarchy()) continue;
        for (size_t j = 0; j < o.components_.size(); ++j) {
            Component& c = *o.components_[j];
            if (c.awoken_) f(c);
        }
    }
}

void World::step(float realDelta) {
    World* saved = g_current;
    g_current = this;
    // With a maximum of 0.1 and a time scale of 0.5, a 2 second hitch advances game time by 0.05
    // but realtimeSinceStartup by 2.
    time_.unscaledDeltaTime = std::min(realDelta, time_.maximumDeltaTime);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realtimeSinceStartup += realDelta;
    ++time_.frameCount;
    scheduler_.setClock(time_.time, time_.frameCount);

    for (Module* m : modules_)
        m->beginFrame(*this);
    startPending();

    fixedAccumulator_ += time_.deltaTime;
    // With a fixed step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. The tiny
    // margin stops rounding from delaying a step by a frame.
    while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        for (Module* m : modules_)
            m->fixedStep(*this, time_.fixedDeltaTime);
    }

    // Objects made during an Update wait for the next frame. The list must not shrink in this
    // loop, which is why Destroy() only marks.
    size_t n = objects_.size();
    for (size_t i = 0; i < n; ++i) {
        GameObject& o = *objects_[i];
        if (!o.activeInHierarchy()) continue;
        for (size_t j = 0; j < o.components_.size(); ++j) {
            Component& c = *o.components_[j];
            if (c.started_ && c.enabled) c.Update();
        }
    }

    scheduler_.resumeDue();
    for (Module* m : modules_)
        m->draw(*this);
    scheduler_.resumeEndOfFrame();
    for (Module* m : modules_)
        m->endFrame(*this);
    runDestruction();
    if (pendingScene_ >= 0) LoadSceneNow(pendingScene_);
    g_current = saved;
}

void World::ApplicationPause(bool paused) {
    // Set before the callbacks, so inForeground() already gives them the new answer.
    applicationPaused_ = paused;
    forEachLive([&](Component& c) { c.OnApplicationPause(paused); });
}

void World::ApplicationQuit() {
    forEachLive([](Component& c) { c.OnApplicationQuit(); });
}

GameObject& Instantiate(const Template& t, Vec3 position, Vec3 euler, Transform* parent) {
    return World::current().Instantiate(t, position, euler, parent);
}
void Destroy(GameObject* obj, float delay) {
    World::current().Destroy(obj, delay);
}

} // namespace engine
