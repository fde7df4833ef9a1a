#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One advertisement.
struct AdsListData
{
    std::optional<QString> type;     // "Type"; "1" marks the advertisement of the start-up popup
    std::optional<QString> adsImage; // "AdsImage", an image URL
    std::optional<QString> text1;    // "Text1"
    std::optional<QString> text2;    // "Text2"
    std::optional<QString> text3;    // "Text3"
    std::optional<bool> visible;     // "Visible"; invisible ones are kept, the popup decides

    // Replaces the list with the advertisements of an ads answer's "data" array.
    [[nodiscard]] static FillResult adsData(QList<AdsListData> &adsList, const QJsonValue &json);

    friend bool operator==(const AdsListData &, const AdsListData &) = default;
};

} // namespace qiro
