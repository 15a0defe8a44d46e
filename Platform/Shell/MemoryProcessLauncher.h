#pragma once

#include "Platform/Shell/ProcessLauncher.h"

#include <vector>

namespace tavirel {

// Records what it was asked to start and answers with the failure it is given; for tests.
class MemoryProcessLauncher final : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    std::optional<QString> startDetached(const QString& program, const QStringList& arguments) override
    {
        starts.push_back({ program, arguments });
        return failure;
    }

    std::vector<Start> starts;
    std::optional<QString> failure;
};

} // namespace tavirel
