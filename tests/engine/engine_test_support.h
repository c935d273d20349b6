// Shared pieces of the engine tests: a behaviour that journals its callbacks.
#pragma once

#include "engine/behaviour.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

using Journal = std::vector<std::string>;

// Writes "<tag>.<Callback>" into the journal, then runs the action set for that callback, if any.
class Recorder : public engine::Behaviour {
public:
    Recorder(Journal& journal, std::string tag) : m_journal(&journal), m_tag(std::move(tag)) {}

    std::function<void(Recorder&)> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy,
        onChildrenChanged, onParentChanged;

protected:
    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void Start() override { Note("Start", onStart); }
    void Update() override { Note("Update", onUpdate); }
    void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }
    void OnTransformChildrenChanged() override { Note("OnTransformChildrenChanged", onChildrenChanged); }
    void OnTransformParentChanged() override { Note("OnTransformParentChanged", onParentChanged); }

private:
    void Note(const char* callback, const std::function<void(Recorder&)>& action)
    {
        m_journal->push_back(m_tag + "." + callback);
        if (action)
            action(*this);
    }

    Journal* m_journal;
    std::string m_tag;
};

// The journal entries that start with `prefix`, in order.
inline Journal Filter(const Journal& journal, const std::string& prefix)
{
    Journal found;
    for (const std::string& entry : journal) {
        if (entry.rfind(prefix, 0) == 0)
            found.push_back(entry);
    }
    return found;
}

} // namespace enginetest
