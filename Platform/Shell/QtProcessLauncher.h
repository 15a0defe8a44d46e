#pragma once

#include "Platform/Shell/ProcessLauncher.h"

namespace tavirel {

// QProcess::startDetached with the arguments as a list.
class QtProcessLauncher final : public ProcessLauncher {
public:
    std::optional<QString> startDetached(const QString& program, const QStringList& arguments) override;
};

} // namespace tavirel
