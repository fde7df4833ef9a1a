#include "ui/video_view.h"

#include "player/lesson_player.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>

namespace qiro::ui {

namespace {

// The black area is the root; the picture, when there is one, its only child.
class VideoNode : public QSGNode
{
public:
    QSGRectangleNode *background = nullptr;
    QSGImageNode *picture = nullptr;
};

QQuickWindow::CreateTextureOptions textureOptions(const QImage &frame)
{
    // A decoded picture has no transparency; an opaque texture is drawn without blending.
    // Never the atlas: every picture is replaced by the next one.
    return frame.hasAlphaChannel() ? QQuickWindow::CreateTextureOptions() : QQuickWindow::TextureIsOpaque;
}

} // namespace

VideoView::VideoView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

VideoView::~VideoView() = default;

LessonPlayer *VideoView::player() const
{
    return m_player.data();
}

void VideoView::setPlayer(LessonPlayer *player)
{
    if (m_player == player)
        return;
    disconnect(m_frameConnection);
    disconnect(m_destroyedConnection);
    m_player = player;
    if (player) {
        m_frameConnection = connect(player, &LessonPlayer::frameChanged, this, &VideoView::takeFrame);
        // A player gone while still shown leaves a black area, never a stale picture.
        m_destroyedConnection = connect(player, &QObject::destroyed, this, [this] {
            m_player = nullptr;
            takeFrame();
        });
    }
    takeFrame();
    Q_EMIT playerChanged();
}

void VideoView::takeFrame()
{
    const bool had = hasFrame();
    m_frame = m_player ? m_player->frame() : QImage();
    m_frameDirty = true;
    update();
    if (had != hasFrame())
        Q_EMIT hasFrameChanged();
}

QRectF VideoView::fittedRect(const QSizeF &picture, const QRectF &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QSizeF fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return {area.x() + (area.width() - fitted.width()) / 2.0,
            area.y() + (area.height() - fitted.height()) / 2.0, fitted.width(), fitted.height()};
}

void VideoView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void VideoView::releaseResources()
{
    // The scene graph is going (window closed or changed): the next node made uploads again.
    m_frameDirty = true;
}

QSGNode *VideoView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    QQuickWindow *window = this->window();
    if (!window)
        return oldNode;
    auto *node = static_cast<VideoNode *>(oldNode);
    // The software renderer (machines without a usable graphics driver) places a child added
    // later to a node already in the tree at the window's origin instead of the item's. So the
    // first picture comes with a whole new node, its picture added before it joins the tree.
    if (node && !node->picture && !m_frame.isNull()) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new VideoNode;
        node->background = window->createRectangleNode();
        node->background->setColor(Qt::black);
        node->appendChildNode(node->background);
        m_frameDirty = true;
    }
    const QRectF area = boundingRect();
    node->background->setRect(area);

    if (m_frame.isNull()) {
        if (node->picture) {
            node->removeChildNode(node->picture);
            delete node->picture;
            node->picture = nullptr;
        }
        m_frameDirty = false;
        return node;
    }

    if (!node->picture || m_frameDirty) {
        // The texture keeps a reference to the image until it is uploaded, so the player's
        // buffer is not written meanwhile; the old texture goes with setTexture (owned).
        QSGTexture *texture = window->createTextureFromImage(m_frame, textureOptions(m_frame));
        if (!texture)
            return node;
        const bool made = !node->picture;
        if (made) {
            node->picture = window->createImageNode();
            node->picture->setOwnsTexture(true);
            node->picture->setFiltering(QSGTexture::Linear);
        }
        node->picture->setTexture(texture);
        node->picture->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
        node->picture->setRect(fittedRect(m_frame.size(), area));
        // Added only with its texture: a renderer may draw a node as soon as it is in the tree.
        if (made)
            node->appendChildNode(node->picture);
        m_frameDirty = false;
    }
    node->picture->setRect(fittedRect(m_frame.size(), area));
    return node;
}

} // namespace qiro::ui
