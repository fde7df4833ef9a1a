#include "player/vlc_lesson_player.h"

#include "app/url_guard.h"
#include "platform/lean_rendering.h"
#include "player/frame_pool.h"
#include "player/vlc_instance.h"
#include "services/networking.h"
#include "services/video_source.h"

#include <QMetaObject>
#include <QSignalBlocker>
#include <QSize>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vlc/vlc.h>

namespace qiro::player {

namespace detail {

// What libVLC's callbacks reach, on libVLC's threads. It outlives the player object until libVLC
// has let go of the media player and the window no longer shows one of its pictures.
struct Shared
{
    std::mutex mutex;
    VlcLessonPlayer *receiver = nullptr; // null once released: nothing more is delivered
    libvlc_media_t *media = nullptr;     // the media being played (a reference of its own)
    FramePool frames;
    std::atomic<bool> framePosted{false};

    // Runs `work` on the receiver's (user-interface) thread, unless it is released by then.
    template <typename Work> void post(Work work)
    {
        const std::lock_guard lock(mutex);
        if (!receiver)
            return;
        VlcLessonPlayer *target = receiver;
        QMetaObject::invokeMethod(
            target,
            [target, work = std::move(work)] {
                if (!target->m_released)
                    work(*target);
            },
            Qt::QueuedConnection);
    }

    static void *lock(void *opaque, void **planes)
    {
        return static_cast<Shared *>(opaque)->frames.lock(planes);
    }

    static void display(void *opaque, void *picture)
    {
        auto *shared = static_cast<Shared *>(opaque);
        // One delivery waits at a time; it takes the newest picture, so a busy window skips
        // pictures instead of queueing them.
        if (shared->frames.display(picture) && !shared->framePosted.exchange(true))
            shared->post([](VlcLessonPlayer &player) { player.takeFrame(); });
    }

    ~Shared()
    {
        if (media)
            libvlc_media_release(media);
    }

    void setMedia(libvlc_media_t *next)
    {
        if (next)
            libvlc_media_retain(next);
        const std::lock_guard lock(mutex);
        if (media)
            libvlc_media_release(media);
        media = next;
    }

    // The video track's size as it is meant to be seen (sample aspect applied); empty if unknown.
    QSize displaySize()
    {
        libvlc_media_t *current = nullptr;
        {
            const std::lock_guard lock(mutex);
            current = media;
            if (current)
                libvlc_media_retain(current);
        }
        if (!current)
            return {};
        QSize size;
        libvlc_media_track_t **tracks = nullptr;
        const unsigned count = libvlc_media_tracks_get(current, &tracks);
        for (unsigned i = 0; i < count && size.isEmpty(); ++i) {
            const libvlc_media_track_t *track = tracks[i];
            if (track->i_type != libvlc_track_video || !track->video || track->video->i_width == 0 ||
                track->video->i_height == 0)
                continue;
            qint64 width = track->video->i_width;
            if (track->video->i_sar_num > 0 && track->video->i_sar_den > 0)
                width = width * track->video->i_sar_num / track->video->i_sar_den;
            size = QSize(int(std::clamp<qint64>(width, 2, 16384)),
                         int(std::min(track->video->i_height, 16384U)));
        }
        if (count > 0)
            libvlc_media_tracks_release(tracks, count);
        libvlc_media_release(current);
        return size;
    }

    static unsigned setup(void **opaque, char *chroma, unsigned *width, unsigned *height, unsigned *pitches,
                          unsigned *lines)
    {
        auto *shared = static_cast<Shared *>(*opaque);
        return shared->frames.setup(shared->displaySize(), chroma, width, height, pitches, lines);
    }

    static void cleanup(void *opaque) { static_cast<Shared *>(opaque)->frames.cleanup(); }

    static void event(const libvlc_event_t *event, void *opaque);
};

namespace {

constexpr std::array kEvents = {
    libvlc_MediaPlayerMediaChanged,    libvlc_MediaPlayerOpening,
    libvlc_MediaPlayerBuffering,       libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerPaused,          libvlc_MediaPlayerStopped,
    libvlc_MediaPlayerEndReached,      libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerTimeChanged,     libvlc_MediaPlayerLengthChanged,
    libvlc_MediaPlayerSeekableChanged, libvlc_MediaPlayerVout,
    libvlc_MediaPlayerAudioVolume,     libvlc_MediaPlayerMuted,
    libvlc_MediaPlayerUnmuted,
};

} // namespace

void Shared::event(const libvlc_event_t *event, void *opaque)
{
    auto *shared = static_cast<Shared *>(opaque);
    using P = VlcLessonPlayer;
    switch (event->type) {
    case libvlc_MediaPlayerMediaChanged:
        shared->post([](P &p) {
            p.m_position = 0;
            p.m_length = 0;
            Q_EMIT p.positionChanged();
        });
        break;
    case libvlc_MediaPlayerOpening:
        shared->post([](P &p) { p.setState(P::Opening); });
        break;
    case libvlc_MediaPlayerBuffering: {
        const float progress = event->u.media_player_buffering.new_cache;
        shared->post([progress](P &p) {
            if (p.m_buffering != progress) {
                p.m_buffering = progress;
                Q_EMIT p.bufferingProgressChanged();
            }
            if (progress < 100.0F && (p.m_state == P::Opening || p.m_state == P::Buffering))
                p.setState(P::Buffering);
        });
        break;
    }
    case libvlc_MediaPlayerPlaying:
        shared->post([](P &p) {
            p.setState(P::Playing);
            p.applyAudio();
            // A new input takes the player's speed; telling it again costs nothing and keeps
            // the two the same whatever libVLC does between media.
            p.applyRate(p.rate());
        });
        break;
    case libvlc_MediaPlayerPaused:
        shared->post([](P &p) { p.setState(P::Paused); });
        break;
    case libvlc_MediaPlayerStopped:
        // libVLC stops after an end or an error; those stay what the player reports.
        shared->post([](P &p) {
            if (p.m_state != P::Ended && p.m_state != P::Error)
                p.setState(P::Stopped);
        });
        break;
    case libvlc_MediaPlayerEndReached:
        shared->post([](P &p) { p.setState(P::Ended); });
        break;
    case libvlc_MediaPlayerEncounteredError:
        shared->post([](P &p) {
            p.setState(P::Error);
            Q_EMIT p.errorOccurred();
        });
        break;
    case libvlc_MediaPlayerTimeChanged: {
        const qint64 time = event->u.media_player_time_changed.new_time;
        shared->post([time](P &p) {
            if (p.m_position != time) {
                p.m_position = time;
                Q_EMIT p.positionChanged();
            }
        });
        break;
    }
    case libvlc_MediaPlayerLengthChanged: {
        const qint64 length = event->u.media_player_length_changed.new_length;
        shared->post([length](P &p) {
            if (p.m_length != length) {
                p.m_length = length;
                Q_EMIT p.positionChanged();
            }
        });
        break;
    }
    case libvlc_MediaPlayerSeekableChanged: {
        const bool seekable = event->u.media_player_seekable_changed.new_seekable != 0;
        shared->post([seekable](P &p) {
            if (p.m_seekable != seekable) {
                p.m_seekable = seekable;
                Q_EMIT p.stateChanged();
            }
        });
        break;
    }
    case libvlc_MediaPlayerVout: {
        // The video output went away (a media without video, or the end): its last picture
        // stays shown, as a player's window would keep it.
        break;
    }
    case libvlc_MediaPlayerAudioVolume: {
        // An audio output made for a new media starts at its own volume; ours wins.
        const int volume = int(std::lround(event->u.media_player_audio_volume.volume * 100.0F));
        shared->post([volume](P &p) {
            if (volume != p.m_volume)
                p.applyAudio();
        });
        break;
    }
    case libvlc_MediaPlayerMuted:
    case libvlc_MediaPlayerUnmuted: {
        const bool muted = event->type == libvlc_MediaPlayerMuted;
        shared->post([muted](P &p) {
            if (muted != p.m_muted)
                p.applyAudio();
        });
        break;
    }
    default:
        break;
    }
}

} // namespace detail

using detail::Shared;

namespace {

// Keeps a displayed buffer out of libVLC's reach while an image of it exists.
struct FrameHold
{
    std::shared_ptr<Shared> shared;
    detail::FrameBuffer *buffer;
};

void releaseFrameHold(void *info)
{
    auto *hold = static_cast<FrameHold *>(info);
    hold->shared->frames.unref(hold->buffer);
    delete hold;
}

} // namespace

VlcLessonPlayer::VlcLessonPlayer(QObject *parent) : LessonPlayer(parent)
{
    libvlc_instance_t *instance = VlcInstance::get();
    if (!instance)
        return;
    m_player = libvlc_media_player_new(instance);
    if (!m_player)
        return;
    libvlc_media_player_set_rate(m_player, float(rate()));
    m_shared = std::make_shared<Shared>();
    m_shared->receiver = this;
    libvlc_video_set_callbacks(m_player, &Shared::lock, nullptr, &Shared::display, m_shared.get());
    libvlc_video_set_format_callbacks(m_player, &Shared::setup, &Shared::cleanup);
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
    for (const libvlc_event_e type : detail::kEvents)
        libvlc_event_attach(events, type, &Shared::event, m_shared.get());
}

VlcLessonPlayer::~VlcLessonPlayer()
{
    // Nothing is announced from a destructor: whoever still listens is told by destroyed().
    const QSignalBlocker quiet(this);
    release();
}

void VlcLessonPlayer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void VlcLessonPlayer::takeFrame()
{
    if (!m_shared)
        return;
    m_shared->framePosted = false;
    detail::FrameBuffer *buffer = m_shared->frames.take();
    if (!buffer)
        return;
    auto *hold = new FrameHold{m_shared, buffer};
    m_frame = QImage(buffer->data, buffer->width, buffer->height, buffer->pitch, QImage::Format_RGB32,
                     &releaseFrameHold, hold);
    Q_EMIT frameChanged();
}

void VlcLessonPlayer::applyAudio()
{
    if (!m_player || m_released)
        return;
    // Both fail while there is no audio output yet; the output's volume event brings us back.
    libvlc_audio_set_volume(m_player, m_volume);
    libvlc_audio_set_mute(m_player, m_muted ? 1 : 0);
}

namespace {

// libVLC reads a lesson through these, never by an address of its own: what it plays is what our
// client fetched under our rules. The media's opaque pointer is the source, which the player
// keeps alive until libVLC has let go of every media made from it.
int openSource(void *opaque, void **reader, uint64_t *size)
{
    std::unique_ptr<VideoSource::Reader> opened = static_cast<VideoSource *>(opaque)->open();
    if (!opened)
        return -1;
    *size = opened->size().value_or(UINT64_MAX);
    *reader = opened.release();
    return 0;
}

ssize_t readSource(void *reader, unsigned char *buffer, size_t length)
{
    const qint64 wanted = qint64(std::min<size_t>(length, size_t(std::numeric_limits<int>::max())));
    return ssize_t(
        static_cast<VideoSource::Reader *>(reader)->read(reinterpret_cast<char *>(buffer), wanted));
}

int seekSource(void *reader, uint64_t offset)
{
    return static_cast<VideoSource::Reader *>(reader)->seek(offset) ? 0 : -1;
}

void closeSource(void *reader)
{
    delete static_cast<VideoSource::Reader *>(reader);
}

} // namespace

void VlcLessonPlayer::playSingle(const QUrl &url)
{
    if (m_released)
        return;
    if (m_source != url) {
        m_source = url;
        Q_EMIT sourceChanged();
    }
    if (!m_player)
        return;
    // Only an https address of a named host is fetched, as everywhere in the program; a local
    // file only when the program wrote it and allows it (a kept lesson).
    std::shared_ptr<VideoSource> source = network::isFetchableUrl(url) ? VideoSource::fromUrl(url)
                                          : url.isLocalFile() && UrlGuard::isAllowed(url)
                                              ? VideoSource::fromFile(url.toLocalFile())
                                              : std::shared_ptr<VideoSource>();
    libvlc_media_t *media = source ? libvlc_media_new_callbacks(VlcInstance::get(), &openSource, &readSource,
                                                                &seekSource, &closeSource, source.get())
                                   : nullptr;
    if (!media) {
        setState(Error);
        Q_EMIT errorOccurred();
        return;
    }
    // The media being replaced stops inside libVLC before the new one starts; its reads must
    // not wait for the network meanwhile, or the window would wait with them.
    if (!m_sources.empty())
        m_sources.back()->cancel();
    m_sources.push_back(std::move(source));
    if (m_media)
        libvlc_media_release(m_media);
    m_media = media;
    m_shared->setMedia(media);
    if (m_position != 0 || m_length != 0) {
        m_position = 0;
        m_length = 0;
        Q_EMIT positionChanged();
    }
    // One media played once by the player itself: a playlist inside a video's bytes (or a
    // reference movie) only adds items nobody plays, so it cannot lead libVLC to an address.
    libvlc_media_player_set_media(m_player, media);
    libvlc_media_player_play(m_player);
}

void VlcLessonPlayer::applyEqualizer(const EqualizerSettings &settings)
{
    if (m_released || !m_player)
        return;
    libvlc_equalizer_t *equalizer = libvlc_audio_equalizer_new_from_preset(unsigned(settings.preset));
    if (!equalizer)
        return;
    libvlc_audio_equalizer_set_preamp(equalizer, settings.preampDb);
    const unsigned bandCount = libvlc_audio_equalizer_get_band_count();
    for (const EqualizerSettings::Band &band : settings.bands) {
        for (unsigned index = 0; index < bandCount; ++index) {
            if (qFuzzyCompare(libvlc_audio_equalizer_get_band_frequency(index), band.frequencyHz)) {
                libvlc_audio_equalizer_set_amp_at_index(equalizer, band.amplificationDb, index);
                break;
            }
        }
    }
    if (libvlc_media_player_set_equalizer(m_player, equalizer) == 0) {
        m_applied.applied = true;
        m_applied.preampDb = libvlc_audio_equalizer_get_preamp(equalizer);
        m_applied.bandsDb.clear();
        for (unsigned index = 0; index < bandCount; ++index)
            m_applied.bandsDb.append(libvlc_audio_equalizer_get_amp_at_index(equalizer, index));
    }
    libvlc_audio_equalizer_release(equalizer);
}

void VlcLessonPlayer::play()
{
    if (m_released || !m_player)
        return;
    if (m_state == Paused) {
        libvlc_media_player_set_pause(m_player, 0);
    } else if (m_media) {
        // A media that ended (or failed) keeps its finished input until stopped, and play()
        // alone would do nothing. Nothing of it reads any more, so stopping does not wait.
        if (m_state == Ended || m_state == Error)
            libvlc_media_player_stop(m_player);
        libvlc_media_player_play(m_player);
    }
}

void VlcLessonPlayer::pause()
{
    if (m_released || !m_player)
        return;
    libvlc_media_player_set_pause(m_player, 1);
}

void VlcLessonPlayer::togglePause()
{
    if (m_state == Playing || m_state == Opening || m_state == Buffering)
        pause();
    else
        play();
}

void VlcLessonPlayer::seek(qint64 positionMs)
{
    if (m_released || !m_player || !m_seekable)
        return;
    positionMs = std::max<qint64>(positionMs, 0);
    if (m_length > 0)
        positionMs = std::min(positionMs, m_length);
    libvlc_media_player_set_time(m_player, positionMs);
    if (m_position != positionMs) {
        m_position = positionMs;
        Q_EMIT positionChanged();
    }
}

void VlcLessonPlayer::applyRate(double rate)
{
    if (m_released || !m_player)
        return;
    // libVLC 3 stretches the sound in time (its scaletempo filter, on by default through
    // --audio-time-stretch), so a faster lesson does not sound higher.
    libvlc_media_player_set_rate(m_player, float(rate));
}

double VlcLessonPlayer::engineRate() const
{
    return m_player ? double(libvlc_media_player_get_rate(m_player)) : 0.0;
}

void VlcLessonPlayer::setVolume(int volume)
{
    volume = std::clamp(volume, 0, 100);
    if (m_released || volume == m_volume)
        return;
    m_volume = volume;
    applyAudio();
    Q_EMIT volumeChanged();
}

void VlcLessonPlayer::setMuted(bool muted)
{
    if (m_released || muted == m_muted)
        return;
    m_muted = muted;
    applyAudio();
    Q_EMIT volumeChanged();
}

void VlcLessonPlayer::release()
{
    if (m_released)
        return;
    m_released = true;
    if (m_shared) {
        // From here on no callback reaches this object; deliveries already queued are dropped.
        const std::lock_guard lock(m_shared->mutex);
        m_shared->receiver = nullptr;
    }
    // Reads under way end at once, so that libVLC's threads stop without waiting on the network.
    for (const std::shared_ptr<VideoSource> &source : m_sources)
        source->cancel();
    if (m_player) {
        // Stopping waits for libVLC's threads: it is finished away from the window. The
        // callbacks' state and the sources stay alive until libVLC has let go of the media
        // player, which is the last to go.
        VlcInstance::runInBackground(
            [shared = m_shared, player = m_player, media = m_media, sources = std::move(m_sources)] {
                libvlc_media_player_stop(player);
                libvlc_event_manager_t *events = libvlc_media_player_event_manager(player);
                for (const libvlc_event_e type : detail::kEvents)
                    libvlc_event_detach(events, type, &Shared::event, shared.get());
                if (media)
                    libvlc_media_release(media);
                libvlc_media_player_release(player);
            });
        // Once the task above and what it held are gone: the decoders' pictures go back to the
        // system instead of staying with the process after the lesson.
        VlcInstance::runInBackground([] { returnFreedMemory(); });
    }
    m_sources.clear();
    m_player = nullptr;
    m_media = nullptr;
    m_shared.reset();
    if (m_state != Stopped) {
        m_state = Stopped;
        Q_EMIT stateChanged();
    }
}

LessonPlayer::Factory vlcLessonPlayers()
{
    return [](QObject *parent) -> LessonPlayer * { return new VlcLessonPlayer(parent); };
}

} // namespace qiro::player
