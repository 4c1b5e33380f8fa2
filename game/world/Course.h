#pragma once
#include <vector>

#include "engine/core/Fields.h"

// A run of `count` copies of one road segment template.
struct PartOfBackground {
    engine::TemplateRef map;
    int count = 0;
    static void Describe(engine::Fields<PartOfBackground>& f) {
        f.required("map", &PartOfBackground::map).required("count", &PartOfBackground::count);
    }
};

// A course: its segments in driving order.
struct Course {
    std::vector<PartOfBackground> courseData;
    static void Describe(engine::Fields<Course>& f) { f.required("courseData", &Course::courseData); }
};
