#include "services/request_result.h"

#include <utility>

namespace qiro {

RequestResult RequestResult::fromJson(QJsonValue value)
{
    RequestResult result;
    result.m_value = std::move(value);
    return result;
}

RequestResult RequestResult::fromStatus(int status)
{
    RequestResult result;
    result.m_value = status;
    return result;
}

RequestResult RequestResult::absent()
{
    return {};
}

RequestResult RequestResult::fromFailure(TransportFailure failure)
{
    RequestResult result;
    result.m_value = std::move(failure);
    return result;
}

} // namespace qiro
