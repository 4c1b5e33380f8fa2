#pragma once
#include <vector>

#include "engine/core/Fields.h"

// A run of `count` copies of one road object template.
struct PartOfEnemy {
    engine::TemplateRef enemy;
    int count = 0;
    static void Describe(engine::Fields<PartOfEnemy>& f) {
        f.required("enemy", &PartOfEnemy::enemy).required("count", &PartOfEnemy::count);
    }
};

// The road objects of one course, in the order they are handed out.
struct CourseEnemy {
    std::vector<PartOfEnemy> courseData;
    static void Describe(engine::Fields<CourseEnemy>& f) {
        f.required("courseData", &CourseEnemy::courseData);
    }
};
