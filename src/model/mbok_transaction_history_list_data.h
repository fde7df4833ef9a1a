#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One transaction of the user's mBok wallet.
struct MbokTransactionHistoryListData
{
    std::optional<QString> amount;       // "Amount"
    std::optional<QString> creationDate; // "creationDate"

    // Replaces the list with the transactions of a wallet-transactions answer's "data" array.
    [[nodiscard]] static FillResult transactionData(QList<MbokTransactionHistoryListData> &transactionList,
                                                    const QJsonValue &json);

    friend bool operator==(const MbokTransactionHistoryListData &,
                           const MbokTransactionHistoryListData &) = default;
};

} // namespace qiro
