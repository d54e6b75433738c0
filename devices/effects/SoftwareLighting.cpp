/*
 * Wraps one EffectEngine shared by the light thread and the UI thread behind m_effectMutex, and
 * takes the override or sequence lock only inside it. UI setters replace settings, look, inputs or
 * lists, then notify the observer so a sleeping light thread wakes. RunTick steps the engine or
 * the sequence player into the working buffer, applies the overrides and publishes. Readers see
 * only the published copy, whose generation counter rises whenever its bytes change.
 */
#include "devices/effects/SoftwareLighting.h"

#include <algorithm>
#include <cstring>

namespace ravo::effects {

namespace {
// A late wake-up never replays more than this many iterations at once.
constexpr unsigned kMaxIterations = 64;
// Beat detection runs only while the light copy, not the engine's settings, is in this mode.
constexpr int kMusicMode = 29;
}  // namespace

SoftwareLighting::SoftwareLighting(uint32_t seed) : m_engine(seed) {}

void SoftwareLighting::SetObserver(LightingObserver* observer) {
    std::scoped_lock lock(m_effectMutex);
    m_observer = observer;
}

// Replaces all the settings but publishes nothing, so the changed look appears at the next
// RunTick.
void SoftwareLighting::SetSettings(const LightSettings& settings) {
    std::scoped_lock lock(m_effectMutex);
    m_engine.Settings() = settings;
    NotifyLocked();
}

LightSettings SoftwareLighting::Settings() const {
    std::scoped_lock lock(m_effectMutex);
    return m_engine.Settings();
}

void SoftwareLighting::SetLightCopy(const LightSettings& copy) {
    std::scoped_lock lock(m_effectMutex);
    m_copy = copy;
    NotifyLocked();
}

LightSettings SoftwareLighting::GetLightCopy() const {
    std::scoped_lock lock(m_effectMutex);
    return m_copy;
}

void SoftwareLighting::SetMusicLook(const MusicLook& look) {
    std::scoped_lock lock(m_effectMutex);
    m_engine.Music() = look;
    NotifyLocked();
}

void SoftwareLighting::FeedAudioLevels(const int32_t* levels, size_t count) {
    std::scoped_lock lock(m_effectMutex);
    m_engine.FeedAudioLevels(levels, count, m_copy.mode == kMusicMode);
}

void SoftwareLighting::FeedExternalColour(const int32_t* values, size_t count) {
    std::scoped_lock lock(m_effectMutex);
    m_engine.FeedExternalColour(values, count);
}

void SoftwareLighting::StartMode(int mode) {
    std::scoped_lock lock(m_effectMutex);
    m_engine.StartMode(mode);
    NotifyLocked();
}

// Takes the effect lock first, then the per-light lock, as the lock order requires. The animation
// flag is cached under the effect lock, so CurrentPacing never needs the per-light lock.
void SoftwareLighting::ReplaceOverrides(std::vector<LightOverride> overrides) {
    std::scoped_lock lock(m_effectMutex);
    {
        std::scoped_lock listLock(m_overrideMutex);
        m_overrides = std::move(overrides);
        LightOverrides::Restart(m_overrides);
        m_overridesAnimated = LightOverrides::IsAnimated(m_overrides);
    }
    NotifyLocked();
}

void SoftwareLighting::ReplaceSequence(std::vector<SequenceStep> steps) {
    std::scoped_lock lock(m_effectMutex);
    {
        std::scoped_lock listLock(m_sequenceMutex);
        m_sequence = std::move(steps);
        m_cursor = 0;
    }
    NotifyLocked();
}

size_t SoftwareLighting::SequenceLength() const {
    std::scoped_lock lock(m_sequenceMutex);
    return m_sequence.size();
}

int32_t SoftwareLighting::SequenceCursor() const {
    std::scoped_lock lock(m_sequenceMutex);
    return m_cursor;
}

// A mode is still only when it is interval-paced, the engine counts it as still, and no override
// animates.
LightPacing SoftwareLighting::CurrentPacing() const {
    std::scoped_lock lock(m_effectMutex);
    LightPacing pacing;
    pacing.kind = EffectEngine::PacingOf(m_copy.mode);
    pacing.interval = EffectEngine::Interval(m_copy.mode, m_copy.speed);
    pacing.still = pacing.kind == ModePacing::Interval && EffectEngine::IsStillMode(m_copy.mode) &&
                   !m_overridesAnimated;
    pacing.animated = m_overridesAnimated;
    return pacing;
}

// Both counts are capped at 64 before locking. Player modes run the sequence player iterations
// times and ignore steps; other modes step steps times. Overrides advance once by iterations, and
// only if it is non-zero. Publishing comes last so that no frame shows a step without its
// overrides.
void SoftwareLighting::RunTick(unsigned steps, unsigned iterations, uint32_t nowMs) {
    iterations = std::min(iterations, kMaxIterations);
    steps = std::min(steps, kMaxIterations);
    std::scoped_lock lock(m_effectMutex);
    LightBuffer& lights = m_engine.Lights();
    const int mode = m_copy.mode;
    if (EffectEngine::PacingOf(mode) == ModePacing::Player) {
        const SequenceRef sequence{m_sequenceMutex, m_sequence, m_cursor};
        for (unsigned i = 0; i < iterations; ++i) {
            LightSequencePlayer::Play(sequence, lights, m_engine.Settings().speed, nowMs);
        }
    } else {
        for (unsigned i = 0; i < steps; ++i) {
            m_engine.Step(mode, nowMs);
        }
    }
    if (iterations > 0) {
        std::scoped_lock listLock(m_overrideMutex);
        LightOverrides::Apply(m_overrides, lights, nowMs, iterations);
    }
    PublishLocked();
}

// The generation is read under the same lock as the copy, so it belongs to the frame returned.
uint64_t SoftwareLighting::CopyFrame(LightBuffer& out) const {
    std::scoped_lock lock(m_effectMutex);
    out = m_published;
    return m_generation.load(std::memory_order_relaxed);
}

// An out-of-range or unchanged entry changes nothing and raises no generation. The observer is
// told once per painting over, and PublishLocked clears that flag.
void SoftwareLighting::SetPublishedLight(size_t light, const LightEntry& entry) {
    std::scoped_lock lock(m_effectMutex);
    if (light >= m_published.size() || m_published[light] == entry) {
        return;
    }
    m_published[light] = entry;
    m_generation.fetch_add(1, std::memory_order_release);
    // A light thread asleep in a still mode must come and paint its own frame over this one
    // (the synchronised lighting may paint once more just after it gave the lights back).
    if (!m_paintedOver) {
        m_paintedOver = true;
        NotifyLocked();
    }
}

// Clears the painted-over flag even when the frame is unchanged. The generation rises only when
// the working buffer's bytes differ from the published ones.
void SoftwareLighting::PublishLocked() {
    m_paintedOver = false;
    const LightBuffer& lights = m_engine.Lights();
    if (std::memcmp(lights.data(), m_published.data(), sizeof(LightBuffer)) == 0) {
        return;
    }
    m_published = lights;
    m_generation.fetch_add(1, std::memory_order_release);
}

// A null observer is allowed, and the callback runs under m_effectMutex.
void SoftwareLighting::NotifyLocked() {
    if (m_observer) {
        m_observer->OnLightingChanged();
    }
}

}  // namespace ravo::effects
