/*
 * Create adds a new entity to a function-local static list of shared pointers and returns a raw
 * pointer to it. The pointer stays valid as the list grows, since only the shared pointers move.
 * GetCount tells how many entities have been made.
 */
#include "Engine/Scene/Graph/RenderTimeQuery.h"

#include <memory>

namespace
{
constexpr size_t kSampleRoom = 6;

std::vector<std::shared_ptr<CQueryRenderTimeEntity>>& GetEntities()
{
    static std::vector<std::shared_ptr<CQueryRenderTimeEntity>> entities;
    return entities;
}
}  // namespace

CQueryRenderTimeEntity::CQueryRenderTimeEntity()
{
    // Room for six start, end and duration samples is reserved up front.
    m_StartTimes.reserve(kSampleRoom);
    m_EndTimes.reserve(kSampleRoom);
    m_Durations.reserve(kSampleRoom);
    m_Average.reserve(1);
}

CQueryRenderTimeEntity* CQueryRenderTimeEntity::Create()
{
    GetEntities().push_back(std::make_shared<CQueryRenderTimeEntity>());
    return GetEntities().back().get();
}

size_t CQueryRenderTimeEntity::GetCount()
{
    return GetEntities().size();
}
