#pragma once

#include "player/lesson_player.h"

#include <QList>
#include <QUrl>
#include <memory>

namespace qiro::test {

// A lesson player that records the addresses it is asked to play, in `played`, and plays
// nothing: it says it plays from the moment it is given one until it is paused.
class RecordingPlayer final : public LessonPlayer
{
public:
    RecordingPlayer(std::shared_ptr<QList<QUrl>> played, QObject *parent)
        : LessonPlayer(parent), m_played(std::move(played))
    {
    }

    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QUrl source() const override { return m_source; }
    [[nodiscard]] qint64 position() const override { return 0; }
    [[nodiscard]] qint64 length() const override { return 0; }
    [[nodiscard]] bool seekable() const override { return false; }
    [[nodiscard]] float bufferingProgress() const override { return 0.0F; }
    [[nodiscard]] int volume() const override { return 100; }
    [[nodiscard]] bool muted() const override { return false; }
    [[nodiscard]] QImage frame() const override { return {}; }
    void playSingle(const QUrl &url) override
    {
        m_played->append(url);
        m_source = url;
        m_state = Playing;
    }
    void applyEqualizer(const EqualizerSettings &) override {}
    void play() override {}
    void pause() override { m_state = Paused; }
    void togglePause() override {}
    void seek(qint64) override {}
    void setVolume(int) override {}
    void setMuted(bool) override {}
    void release() override {}

private:
    std::shared_ptr<QList<QUrl>> m_played;
    State m_state = Idle;
    QUrl m_source;
};

} // namespace qiro::test
