#pragma once

#include "player/lesson_player.h"

#include <memory>
#include <vector>

struct libvlc_media_player_t;
struct libvlc_media_t;

namespace qiro {
class VideoSource;
}

namespace qiro::player {

namespace detail {
struct Shared;
}

// A lesson player over libVLC: one media player of the process's instance, playing one media once.
// libVLC never opens an address: the video's bytes come from a VideoSource, fetched by the
// program's own HTTP client. libVLC decodes into memory of ours (BGRA, the source's size up to
// 1920 x 1080); every picture and every event reaches the object on the user-interface thread.
// Without a libVLC instance it plays nothing.
class VlcLessonPlayer final : public LessonPlayer
{
    Q_OBJECT

public:
    explicit VlcLessonPlayer(QObject *parent = nullptr);
    ~VlcLessonPlayer() override;

    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QUrl source() const override { return m_source; }
    [[nodiscard]] qint64 position() const override { return m_position; }
    [[nodiscard]] qint64 length() const override { return m_length; }
    [[nodiscard]] bool seekable() const override { return m_seekable; }
    [[nodiscard]] float bufferingProgress() const override { return m_buffering; }
    [[nodiscard]] int volume() const override { return m_volume; }
    [[nodiscard]] bool muted() const override { return m_muted; }
    [[nodiscard]] QImage frame() const override { return m_frame; }

    void playSingle(const QUrl &url) override;
    void applyEqualizer(const EqualizerSettings &settings) override;
    void play() override;
    void pause() override;
    void togglePause() override;
    void seek(qint64 positionMs) override;
    void setVolume(int volume) override;
    void setMuted(bool muted) override;
    void release() override;

    // What the last applyEqualizer handed to libVLC, read back from libVLC's equalizer:
    // the pre-amplification and the amplification of every band, in libVLC's band order.
    struct AppliedEqualizer
    {
        bool applied = false;
        float preampDb = 0.0F;
        QList<float> bandsDb;
    };
    [[nodiscard]] AppliedEqualizer appliedEqualizer() const { return m_applied; }
    // The speed libVLC plays at, as it reports it; 0 without a player.
    [[nodiscard]] double engineRate() const;
    // False when the process has no libVLC instance: the object then plays nothing.
    [[nodiscard]] bool hasBackend() const { return m_player != nullptr; }

protected:
    void applyRate(double rate) override;

private:
    friend struct detail::Shared;

    void setState(State state);
    void takeFrame();
    void applyAudio();

    std::shared_ptr<detail::Shared> m_shared;
    libvlc_media_player_t *m_player = nullptr;
    libvlc_media_t *m_media = nullptr;
    // Every source a media of this player reads from: libVLC may call into one until the
    // player is stopped, so none goes before the release.
    std::vector<std::shared_ptr<VideoSource>> m_sources;

    State m_state = Idle;
    QUrl m_source;
    qint64 m_position = 0;
    qint64 m_length = 0;
    bool m_seekable = false;
    float m_buffering = 0.0F;
    int m_volume = 100;
    bool m_muted = false;
    QImage m_frame;
    AppliedEqualizer m_applied;
    bool m_released = false;
};

// How lesson screens make libVLC's player; the program hands it to its root at start-up.
[[nodiscard]] LessonPlayer::Factory vlcLessonPlayers();

} // namespace qiro::player
