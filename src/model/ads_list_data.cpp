#include "model/ads_list_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult AdsListData::adsData(QList<AdsListData> &adsList, const QJsonValue &json)
{
    adsList.clear();
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(adsList, data, [](fill::ElementReader &in, AdsListData &ad) {
        in.read("Type"_L1, ad.type);
        in.read("AdsImage"_L1, ad.adsImage);
        in.read("Text1"_L1, ad.text1);
        in.read("Text2"_L1, ad.text2);
        in.read("Text3"_L1, ad.text3);
        in.read("Visible"_L1, ad.visible);
    });
}

} // namespace qiro
