#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace qiro {

// The audio equalizer a lesson screen sets on its player: one of the player's built-in presets,
// a pre-amplification and any bands raised or lowered from the preset's values.
struct EqualizerSettings
{
    int preset = 0;
    float preampDb = 0.0F;
    struct Band
    {
        float frequencyHz = 0.0F;
        float amplificationDb = 0.0F;

        friend bool operator==(const Band &, const Band &) = default;
    };
    QList<Band> bands;

    friend bool operator==(const EqualizerSettings &, const EqualizerSettings &) = default;
};

// What a lesson screen needs from a video player. The real one is libVLC's (player/); it hands
// every decoded picture over as `frame()` so that the same item draws it on every system, and it
// delivers its events on the user-interface thread. Tests give a player of their own.
class LessonPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its lesson screen")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    // Milliseconds; the length is 0 while it is not known. A QML number is a double, so QML gets
    // them as one (whole milliseconds stay exact far beyond any lesson's length).
    Q_PROPERTY(double position READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(double length READ lengthMs NOTIFY positionChanged)
    Q_PROPERTY(bool seekable READ seekable NOTIFY stateChanged)
    // 0..100 while the player fills its buffer.
    Q_PROPERTY(float bufferingProgress READ bufferingProgress NOTIFY bufferingProgressChanged)
    Q_PROPERTY(QSize videoSize READ videoSize NOTIFY frameChanged)
    // 0..100.
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY volumeChanged)
    // The playback speed, 1 the video's own. The voice keeps its pitch at every speed.
    Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY rateChanged)

public:
    enum State
    {
        Idle,
        Opening,
        Buffering,
        Playing,
        Paused,
        Stopped,
        Ended,
        Error
    };
    Q_ENUM(State)

    using QObject::QObject;

    [[nodiscard]] virtual State state() const = 0;
    [[nodiscard]] virtual QUrl source() const = 0;
    [[nodiscard]] virtual qint64 position() const = 0;
    [[nodiscard]] virtual qint64 length() const = 0;
    [[nodiscard]] virtual bool seekable() const = 0;
    [[nodiscard]] virtual float bufferingProgress() const = 0;
    [[nodiscard]] virtual int volume() const = 0;
    [[nodiscard]] virtual bool muted() const = 0;
    // The latest decoded picture (implicitly shared, so cheap to take); null before the first.
    [[nodiscard]] virtual QImage frame() const = 0;
    [[nodiscard]] QSize videoSize() const { return frame().size(); }
    [[nodiscard]] double rate() const { return m_rate; }
    // Takes a speed from kMinRate to kMaxRate (others are ignored); it holds for every media
    // played afterwards.
    void setRate(double rate);
    static constexpr double kMinRate = 0.25;
    static constexpr double kMaxRate = 4.0;

    // Makes the player's media list hold exactly one network media item for the link and plays
    // it as a one-item playlist in single mode, starting at once.
    virtual void playSingle(const QUrl &url) = 0;
    virtual void applyEqualizer(const EqualizerSettings &settings) = 0;
    Q_INVOKABLE virtual void play() = 0;
    Q_INVOKABLE virtual void pause() = 0;
    Q_INVOKABLE virtual void togglePause() = 0;
    Q_INVOKABLE virtual void seek(qint64 positionMs) = 0;
    virtual void setVolume(int volume) = 0;
    virtual void setMuted(bool muted) = 0;
    // Stops playback and frees the decoder and everything the player holds. Afterwards the
    // object stays valid, reports Stopped and ignores every request. Safe to call twice.
    virtual void release() = 0;

    // How lesson screens make their player (the application root keeps one; main() gives it
    // libVLC's).
    using Factory = std::function<LessonPlayer *(QObject *parent)>;
    // A player that plays nothing, for a program without a player library: its lessons still show.
    [[nodiscard]] static LessonPlayer *silent(QObject *parent);

Q_SIGNALS:
    void rateChanged();
    void stateChanged();
    void sourceChanged();
    void positionChanged();
    void bufferingProgressChanged();
    void volumeChanged();
    // A new picture is ready in `frame()`.
    void frameChanged();
    // The player reported an error. Lesson screens do not show it to the student.
    void errorOccurred();

protected:
    // Hands a new speed to the player underneath; rate() already holds it.
    virtual void applyRate(double /*rate*/) {}

private:
    double m_rate = 1.0;
    [[nodiscard]] double positionMs() const { return static_cast<double>(position()); }
    [[nodiscard]] double lengthMs() const { return static_cast<double>(length()); }
};

} // namespace qiro
