#include "player/lesson_player.h"

#include <cmath>

namespace qiro {

namespace {

// Used where no real player can be made: it accepts every request and plays nothing.
class SilentPlayer final : public LessonPlayer
{
public:
    using LessonPlayer::LessonPlayer;

    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QUrl source() const override { return m_source; }
    [[nodiscard]] qint64 position() const override { return 0; }
    [[nodiscard]] qint64 length() const override { return 0; }
    [[nodiscard]] bool seekable() const override { return false; }
    [[nodiscard]] float bufferingProgress() const override { return 0.0F; }
    [[nodiscard]] int volume() const override { return m_volume; }
    [[nodiscard]] bool muted() const override { return m_muted; }
    [[nodiscard]] QImage frame() const override { return {}; }

    void playSingle(const QUrl &url) override
    {
        if (m_released)
            return;
        m_source = url;
        Q_EMIT sourceChanged();
    }
    void applyEqualizer(const EqualizerSettings &) override {}
    void play() override {}
    void pause() override {}
    void togglePause() override {}
    void seek(qint64) override {}
    void setVolume(int volume) override
    {
        if (m_released || volume == m_volume)
            return;
        m_volume = volume;
        Q_EMIT volumeChanged();
    }
    void setMuted(bool muted) override
    {
        if (m_released || muted == m_muted)
            return;
        m_muted = muted;
        Q_EMIT volumeChanged();
    }
    void release() override
    {
        if (m_released)
            return;
        m_released = true;
        m_state = Stopped;
        Q_EMIT stateChanged();
    }

private:
    State m_state = Idle;
    QUrl m_source;
    int m_volume = 100;
    bool m_muted = false;
    bool m_released = false;
};

} // namespace

void LessonPlayer::setRate(double rate)
{
    if (!std::isfinite(rate) || rate < kMinRate || rate > kMaxRate || rate == m_rate)
        return;
    m_rate = rate;
    applyRate(rate);
    Q_EMIT rateChanged();
}

LessonPlayer *LessonPlayer::silent(QObject *parent)
{
    return new SilentPlayer(parent);
}

} // namespace qiro
