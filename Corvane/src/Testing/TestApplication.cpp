/*
 * CLogSince notes the global log's length when made, and Text returns only what was appended after
 * that.
 */
#include "TestApplication.h"

#include "Engine/Utils/Log.h"

CLogSince::CLogSince() : m_uStart(GlobalLog.GetText().size()) {}

std::string CLogSince::Text() const
{
    return GlobalLog.GetText().substr(m_uStart);
}
