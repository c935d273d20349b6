// The fixed interface of achievements and sign-in that the Lua program uses, whatever the platform's game service.
#pragma once

#include "core/i_disposable.h"

#include <memory>
#include <string>
#include <utility>

namespace Game::Achievement {

class Achievement : public Corvane::IDisposable {
public:
    // The platform's achievement for `identifier`.
    static std::shared_ptr<Achievement> GenerateAchievement(const std::string& identifier);

    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    virtual float GetProgress() const = 0;
    virtual void SetProgress(float progress) = 0;
    virtual bool GetComplete() const = 0;
    virtual void SetComplete(bool complete) = 0;
    virtual void Report() = 0;

private:
    std::string m_identifier;
};

// This build has no game service to report to: the values are only kept.
class PlayGamesAchievement : public Achievement {
public:
    float GetProgress() const override { return m_progress; }
    void SetProgress(float progress) override { m_progress = progress; }
    bool GetComplete() const override { return m_complete; }
    void SetComplete(bool complete) override { m_complete = complete; }
    void Report() override {}
    void Dispose() override {}

private:
    float m_progress = 0.0f;
    bool m_complete = false;
};

} // namespace Game::Achievement

namespace Game::Authenticate {

class PlayGamesAuthenticate {
public:
    // Nothing to sign in to in this build.
    void StartLogin() {}
};

} // namespace Game::Authenticate
