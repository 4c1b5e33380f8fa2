#pragma once
#include <string>

// Tuning numbers of a race. Every part of the game names these instead of
// repeating the values.
struct Constant {
    // The store-page link, opened by the rate and feedback buttons; a setting
    // ("storeLink" in settings.json), filled in at start-up.
    static inline std::string game = "https://kestrun.example.com/store";

    static constexpr float CAR_MAX_LEFT_RIGHT_SPEED_TOUCH = 2.8f;
    static constexpr float CAR_MAX_LEFT_RIGHT_SPEED_TILT = 15.0f;
    static constexpr float CAR_MAX_SPEED = 16.5f;
    static constexpr float ENEMY_MAX_SPEED = 12.0f;
    static constexpr int CAR_MAX_SPEED_DISPLAY = 400;
    static constexpr int FUEL_TIME = 100;
    static constexpr int BONUS_PETROL = 7;
    static constexpr int SUBTRACT_FUEL_TIME = -5;
    static constexpr float TIME_PER_SECOND = 0.85f;
    static constexpr float ACCELERATION_TIME = 2.5f;
    static constexpr float TIME_WAIT_RELIVE = 2.5f;
    static constexpr float ENEMY_POS_Y_TO_ADD_SCORE = 3.0f;
    static constexpr float ENEMY_MAX_Y_TO_REMOVE = 23.0f;
    static constexpr float ENEMY_MIN_Y_TO_REMOVE = -2.0f;
    static constexpr int SCORE_ENEMY = 50;
    static constexpr int SCORE_PETROL = 3000;
    static constexpr int SCORE_SUPERMAN = 3000;
    static constexpr int SCORE_BONUS_FUEL_TIME_REDUNDANT = 30;
    static constexpr int FUEL_TIME_RELIVE = 31;
    static constexpr float PLAYER_ACCELERATION_SPEED_AFTER_IMPACT_TIMER = 0.5f;
    static constexpr float PLAYER_SLOW_SPEED_TIME = 1.2f;
    static constexpr float PLAYER_SLOW_SPEED_PERCENT = 0.7f;

    Constant() = delete;
};
