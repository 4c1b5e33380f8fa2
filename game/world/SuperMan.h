#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

// The flyover bonus figure: crosses the screen once and scores.
class SuperMan : public engine::Component {
  public:
    float timeMove = 3.2f;
    static void Describe(engine::Fields<SuperMan>& f) { f("timeMove", &SuperMan::timeMove); }
    void Start() override;

  private:
    engine::Routine Move();
};
