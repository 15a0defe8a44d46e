#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tavirel::test {

// Sets (or, given nothing, removes) one environment variable for a scope and puts back what was
// there before, so that a failing test cannot leave a switch on for the tests after it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* previous = std::getenv(name))
            previous_ = previous;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (previous_)
            setenv(name_.c_str(), previous_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace tavirel::test
