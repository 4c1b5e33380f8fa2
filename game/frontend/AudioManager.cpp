/*
 * Plays the race's sounds through four sources: one each for the engine, the low-fuel warning and
 * the bonus-time count, and one shared by the short effects. Play requests are gated by
 * audioEnabled, a copy of the saved setting taken in Start and kept in step by ChangeAudioState.
 * The effect methods go through OneShot, while the lasting sounds are started and stopped on their
 * own sources. Played or muted, an operation leaves a trace line. DisableAllAudio and
 * EnableAllAudio silence and restore the sound without touching the setting.
 */
#include "game/frontend/AudioManager.h"

#include "engine/core/Trace.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"

using namespace engine;

void AudioManager::Describe(Fields<AudioManager>& f) {
    // Required, because the methods below use the four sources without testing them first.
    f.required("engineSource", &AudioManager::engineSource)
        .required("lowPetrolSource", &AudioManager::lowPetrolSource)
        .required("effectSource", &AudioManager::effectSource)
        .required("bonusTimeRedundantSource", &AudioManager::bonusTimeRedundantSource)
        .required("startGame", &AudioManager::startGame)
        .required("button", &AudioManager::button)
        .required("count1", &AudioManager::count1)
        .required("count2", &AudioManager::count2)
        .required("explosion", &AudioManager::explosion)
        .required("getPetrol", &AudioManager::getPetrol)
        .required("superMan", &AudioManager::superMan)
        .required("truck", &AudioManager::truck)
        .required("impact", &AudioManager::impact)
        .required("slowSpeed", &AudioManager::slowSpeed)
        .required("enemyMove", &AudioManager::enemyMove)
        .required("gameOver", &AudioManager::gameOver)
        .required("checkPoint", &AudioManager::checkPoint)
        .required("goal", &AudioManager::goal);
}

namespace {
// Every operation leaves one line, played or not, so a run's sound can be
// followed without listening to it.
bool Report(const char* op, bool played) {
    Trace("sound", {{"op", op}, {"played", played}});
    return played;
}
} // namespace

void AudioManager::Awake() {
    Instance = HandleTo(this);
}

void AudioManager::Start() {
    // The saved setting is an int, and only the value 1 counts as on.
    audioEnabled = SaveManager::audioEnabled == 1;
}

// Traces directly instead of through Report so that the line can name the clip, which is logged
// even when the sound is muted.
bool AudioManager::OneShot(const char* op, const AudioClipRef& clip, float volumeScale) {
    bool ok = audioEnabled;
    if (ok) effectSource->PlayOneShot(clip, volumeScale);
    Trace("sound", {{"op", op}, {"played", ok}, {"clip", clip.name}});
    return ok;
}

void AudioManager::PlayButton() {
    OneShot("PlayButton", button);
}
void AudioManager::PlayStartGame() {
    OneShot("PlayStartGame", startGame);
}
void AudioManager::PlayCount1() {
    OneShot("PlayCount1", count1);
}
void AudioManager::PlayCount2() {
    OneShot("PlayCount2", count2);
}
void AudioManager::PlayExplosion() {
    OneShot("PlayExplosion", explosion);
}
void AudioManager::PlayPetrol() {
    OneShot("PlayPetrol", getPetrol);
}
void AudioManager::PlaySuperMan() {
    OneShot("PlaySuperMan", superMan);
}
void AudioManager::PlayTruck() {
    OneShot("PlayTruck", truck);
}
void AudioManager::PlayImpact() {
    OneShot("PlayImpact", impact);
}
void AudioManager::PlaySlowSpeed() {
    OneShot("PlaySlowSpeed", slowSpeed);
}
// Manoeuvres are frequent; kept well under the other effects.
void AudioManager::PlayEnemyMove() {
    OneShot("PlayEnemyMove", enemyMove, 0.35f);
}

void AudioManager::PlayGameOver() {
    // The warning is stopped first so that it does not run on under the closing sound.
    // StopLowPetrol traces too, so one call leaves two lines.
    StopLowPetrol();
    OneShot("PlayGameOver", gameOver);
}

void AudioManager::PlayCheckPoint() {
    StopLowPetrol();
    OneShot("PlayCheckPoint", checkPoint);
}

void AudioManager::PlayGoal() {
    StopLowPetrol();
    OneShot("PlayGoal", goal);
}

void AudioManager::PlayEngine() {
    // Unlike the low-fuel warning there is no isPlaying test, so each call starts the source
    // again. PlayerManager calls this once at the head of each acceleration from standstill.
    bool ok = audioEnabled;
    if (ok) engineSource->Play();
    Report("PlayEngine", ok);
}

void AudioManager::StopEngine() {
    bool ok = audioEnabled;
    if (ok) engineSource->Stop();
    Report("StopEngine", ok);
}

void AudioManager::UpdateEngine(float pitch) {
    bool ok = audioEnabled;
    if (ok) engineSource->setPitch(pitch);
    Trace("sound", {{"op", "UpdateEngine"}, {"played", ok}, {"pitch", pitch}});
}

// The loop operations are called on every fuel-time update, so they must not
// restart a loop that already plays.
void AudioManager::PlayLowPetrol() {
    // "played" is false in two cases here: sound is off, or the warning is already running.
    bool ok = audioEnabled && !lowPetrolSource->isPlaying();
    if (ok) lowPetrolSource->Play();
    Report("PlayLowPetrol", ok);
}

void AudioManager::StopLowPetrol() {
    // Calling this with no warning running is harmless and only leaves a line with played=false.
    bool ok = audioEnabled && lowPetrolSource->isPlaying();
    if (ok) lowPetrolSource->Stop();
    Report("StopLowPetrol", ok);
}

void AudioManager::PlayBonusTimeRedundant() {
    bool ok = audioEnabled && !bonusTimeRedundantSource->isPlaying();
    if (ok) bonusTimeRedundantSource->Play();
    Report("PlayBonusTimeRedundant", ok);
}

void AudioManager::StopBonusTimeRedundant() {
    bool ok = audioEnabled && bonusTimeRedundantSource->isPlaying();
    if (ok) bonusTimeRedundantSource->Stop();
    Report("StopBonusTimeRedundant", ok);
}

void AudioManager::ChangeAudioState() {
    // Switching off is silent; switching on is confirmed by a click.
    if (audioEnabled) {
        audioEnabled = false;
        SaveManager::audioEnabled = 0;
    } else {
        audioEnabled = true;
        SaveManager::audioEnabled = 1;
    }
    Trace("sound", {{"op", "ChangeAudioState"}, {"played", true}, {"enabled", audioEnabled}});
    // Must come after the flag is set, since OneShot reads audioEnabled and would swallow the
    // click.
    if (audioEnabled) PlayButton();
}

void AudioManager::DisableAllAudio() {
    // Stops the sources whatever audioEnabled says, and leaves the flag alone so that
    // EnableAllAudio can still tell what the player chose.
    for (auto* s : {&engineSource, &lowPetrolSource, &effectSource, &bonusTimeRedundantSource})
        (*s)->Stop();
    Report("DisableAllAudio", true);
}

void AudioManager::EnableAllAudio() {
    // Only the engine comes back: the low-fuel warning returns with the next
    // fuel update, and no count-up can be under way during a pause.
    const bool racing = GameManager::Instance->GetGameState();
    // A wrecked car has no running engine: PlayerManager stops it in Crash and starts it again
    // with the acceleration after the car is put back.
    const bool wrecked = PlayerManager::Instance->GetExplosionState();
    bool ok = audioEnabled && racing && !wrecked;
    if (ok) engineSource->Play();
    Report("EnableAllAudio", ok);
}
