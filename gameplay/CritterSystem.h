// CritterSystem: the critters' place among the systems. The critters run as components; nothing reads
// the flag.
#pragma once

#include "engine/BaseSystem.h"

namespace R37
{
class CritterSystem : public BaseSystem
{
public:
    CritterSystem();
    ~CritterSystem() override;

    void Initialize() override;

    bool flag = false; // cleared at Initialize
};
}
