/*
 * Fills the wallet's transaction list, emptying it first, so an answer without a "data" array
 * leaves it empty, not stale.
 */
#include "model/mbok_transaction_history_list_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult
MbokTransactionHistoryListData::transactionData(QList<MbokTransactionHistoryListData> &transactionList,
                                                const QJsonValue &json)
{
    transactionList.clear();
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(transactionList, data,
                               [](fill::ElementReader &in, MbokTransactionHistoryListData &transaction) {
                                   // Read as text: "50" is kept, while the JSON number 50 is a
                                   // wrong type and ends the fill.
                                   in.read("Amount"_L1, transaction.amount);
                                   in.read("creationDate"_L1, transaction.creationDate);
                               });
}

} // namespace qiro
