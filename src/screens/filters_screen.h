#pragma once

#include "app/load_status.h"
#include "app/screen.h"
#include "services/networking.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;
struct StudyPathFilterList;
struct StudyClassFilterList;

// Narrows the catalogue to one study path and, within it, one class. On "apply" it loads the
// matching courses itself and closes with the answer; the close button closes it with nothing.
// Nothing chosen here is kept: every opening starts afresh.
class FiltersScreen final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FiltersScreenState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(qiro::LoadStatus::Value loadState READ loadState NOTIFY loadStateChanged)
    // [{text, value, isAll}]: "all / الكل" first (value null), then one entry per path or class.
    Q_PROPERTY(QVariantList pathEntries READ pathEntries NOTIFY pathEntriesChanged)
    Q_PROPERTY(QVariantList classEntries READ classEntries NOTIFY classEntriesChanged)
    // The entry each field shows; -1 for an empty field.
    Q_PROPERTY(int pathIndex READ pathIndex NOTIFY choiceChanged)
    Q_PROPERTY(int classIndex READ classIndex NOTIFY choiceChanged)
    Q_PROPERTY(bool classMenuEnabled READ classMenuEnabled NOTIFY classEntriesChanged)

public:
    // The first entry of both menus.
    static QString allEntryText() { return QStringLiteral("all / الكل"); }

    explicit FiltersScreen(MyApp &app, QObject *parent = nullptr);
    ~FiltersScreen() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }

    [[nodiscard]] LoadStatus::Value loadState() const { return m_loadState; }
    [[nodiscard]] QVariantList pathEntries() const { return m_pathEntries; }
    [[nodiscard]] QVariantList classEntries() const { return m_classEntries; }
    [[nodiscard]] int pathIndex() const { return m_pathIndex; }
    [[nodiscard]] int classIndex() const { return m_classIndex; }
    [[nodiscard]] bool classMenuEnabled() const { return !m_classEntries.isEmpty(); }
    [[nodiscard]] std::optional<int> chosenPath() const { return m_chosenPath; }
    [[nodiscard]] std::optional<int> chosenClass() const { return m_chosenClass; }

    [[nodiscard]] static QVariantList
    buildStudyPathDropDownMenuItems(const QList<StudyPathFilterList> &paths);
    [[nodiscard]] static QVariantList
    buildStudyClassDropDownMenuItems(const QList<StudyClassFilterList> &classes);

    // The view's actions. Entry 0 is "all / الكل" in both menus.
    Q_INVOKABLE void choosePath(int entry);
    Q_INVOKABLE void chooseClass(int entry);
    Q_INVOKABLE void apply();
    Q_INVOKABLE void closeWithNothing();

    QCoro::Task<> applyFlow();

    // What the screen closes with: the course answer, as the catalogue takes it back.
    [[nodiscard]] static QVariant resultFromResponse(const RequestResult &response);
    // The course answer a close carried; nothing when it closed without one.
    [[nodiscard]] static std::optional<RequestResult> responseFromResult(const QVariant &result);

Q_SIGNALS:
    void loadStateChanged();
    void pathEntriesChanged();
    void classEntriesChanged();
    void choiceChanged();

private:
    enum Flows
    {
        LoadFlow,
        ApplyFlow
    };

    // Loads the study paths into the shared list and offers them.
    QCoro::Task<> load();
    void setLoadState(LoadStatus::Value state);

    MyApp &m_app;
    LoadStatus::Value m_loadState = LoadStatus::Waiting;
    QVariantList m_pathEntries;
    QVariantList m_classEntries;
    int m_pathIndex = -1;
    int m_classIndex = -1;
    std::optional<int> m_chosenPath;
    std::optional<int> m_chosenClass;
    bool m_applying = false;
};

} // namespace qiro
