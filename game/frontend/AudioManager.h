/*
 * Declares the component that race code calls for sound, reached through Instance or a handle. The
 * engine, low-petrol and bonus-time sounds come as Play and Stop pairs with a source each, while
 * the fourteen clips share effectSource. The operations return nothing, so a caller need not know
 * whether sound is on.
 */
#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

// The race's sound: four players, fourteen clips, one operation per sound.
class AudioManager : public engine::Component {
  public:
    engine::Handle<engine::AudioSource> engineSource;
    engine::Handle<engine::AudioSource> lowPetrolSource;
    engine::Handle<engine::AudioSource> effectSource;
    engine::Handle<engine::AudioSource> bonusTimeRedundantSource;
    engine::AudioClipRef startGame, button, count1, count2, explosion, getPetrol, superMan, truck, impact,
        slowSpeed, enemyMove, gameOver, checkPoint, goal;

    // Set in Awake, so it refers to the latest AudioManager to wake.
    static inline engine::Handle<AudioManager> Instance;

    static void Describe(engine::Fields<AudioManager>& f);
    void Awake() override;
    void Start() override;

    void PlayButton();
    void PlayStartGame();
    void PlayCount1();
    void PlayCount2();
    void PlayExplosion();
    void PlayPetrol();
    void PlaySuperMan();
    void PlayTruck();
    void PlayImpact();
    void PlaySlowSpeed();
    void PlayEnemyMove();
    void PlayGameOver();
    void PlayCheckPoint();
    void PlayGoal();
    void PlayEngine();
    void StopEngine();
    void UpdateEngine(float pitch);
    void PlayLowPetrol();
    void StopLowPetrol();
    void PlayBonusTimeRedundant();
    void StopBonusTimeRedundant();
    void ChangeAudioState();
    void DisableAllAudio();
    void EnableAllAudio();

    // Reads this component's copy of the setting, not SaveManager's.
    bool AudioEnabled() const { return audioEnabled; }

  private:
    // The effects player's one-shot of `clip`, under the common guard.
    bool OneShot(const char* op, const engine::AudioClipRef& clip, float volumeScale = 1);
    // Stays false until Start copies the saved setting.
    bool audioEnabled = false;
};
