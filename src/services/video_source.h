#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace qiro {

// The bytes of one lesson video, for a decoder that reads them on a thread of its own (libVLC's).
// A video from the service comes through the program's own HTTP client, under the certificate,
// scheme and redirect rules of every request, with Range requests to seek; a video the program
// wrote itself comes from its file. The decoder is never given an address to open, so neither an
// answer nor a redirect can make it read a local file or open a camera.
//
// Made, cancelled and dropped on the user-interface thread, whose event loop does the fetching;
// open() and the readers run on any other thread and block while they wait.
class VideoSource
{
public:
    class Reader;

    // A video at `url`. An address that is not https from a named host opens nothing.
    [[nodiscard]] static std::shared_ptr<VideoSource> fromUrl(const QUrl &url);
    // A video in a file the program itself wrote.
    [[nodiscard]] static std::shared_ptr<VideoSource> fromFile(const QString &path);

    virtual ~VideoSource() = default;
    VideoSource(const VideoSource &) = delete;
    VideoSource &operator=(const VideoSource &) = delete;

    // Ends every read and open under way at once, and every later one fails: the decoder is to
    // stop, and must not wait for the network to do so.
    virtual void cancel() = 0;

    // One reading of the video from its start, for as long as the decoder keeps it. Null when
    // the video cannot be had (refused address, failed request, no such file, cancelled).
    [[nodiscard]] virtual std::unique_ptr<Reader> open() = 0;

protected:
    VideoSource() = default;
};

class VideoSource::Reader
{
public:
    virtual ~Reader() = default;

    // The video's length in bytes, when the service said.
    [[nodiscard]] virtual std::optional<quint64> size() const = 0;
    // Copies up to `maximum` bytes into `buffer`, waiting until there are some. 0 at the end of
    // the video, -1 on a failure or once the source is cancelled.
    virtual qint64 read(char *buffer, qint64 maximum) = 0;
    // The next read starts at `offset`.
    virtual bool seek(quint64 offset) = 0;
};

} // namespace qiro
