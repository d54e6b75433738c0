#pragma once

#include <QString>
#include <QtGlobal>

#include <map>

namespace ravo {

// A change of the main window's background.
struct SkinChangedParam {
    bool isColour = false;
    quint32 colour = 0;  // 0xAARRGGBB, when isColour
    QString image;       // a skin image name or a full path, when not isColour
};

template <class Key, class Param>
class ObserverImpl;

// Receives what its observer broadcasts; leaves the observer when destroyed.
template <class Key, class Param>
class ReceiverImpl {
public:
    virtual ~ReceiverImpl() {
        if (m_observer != nullptr)
            m_observer->RemoveReceiver(this);
    }
    virtual int Receive(Param param) = 0;
    void SetObserver(ObserverImpl<Key, Param>* observer) { m_observer = observer; }

private:
    ObserverImpl<Key, Param>* m_observer = nullptr;
};

// Hands each broadcast to its receivers in the order they were added. UI thread only.
template <class Key, class Param>
class ObserverImpl {
public:
    using Receiver = ReceiverImpl<Key, Param>;

    virtual ~ObserverImpl() {
        for (auto& [key, receiver] : m_receivers)
            receiver->SetObserver(nullptr);
    }
    void AddReceiver(Receiver* receiver) {
        if (receiver == nullptr || Contains(receiver))
            return;
        m_receivers.emplace(m_next++, receiver);
        receiver->SetObserver(this);
    }
    void RemoveReceiver(Receiver* receiver) {
        for (auto it = m_receivers.begin(); it != m_receivers.end(); ++it) {
            if (it->second == receiver) {
                receiver->SetObserver(nullptr);
                m_receivers.erase(it);
                return;
            }
        }
    }
    void Broadcast(const Param& param) {
        // A receiver may leave while it receives; the others still get the notice.
        const std::map<Key, Receiver*> receivers = m_receivers;
        for (const auto& [key, receiver] : receivers) {
            if (Contains(receiver))
                receiver->Receive(param);
        }
    }
    size_t Count() const { return m_receivers.size(); }

private:
    bool Contains(Receiver* receiver) const {
        for (const auto& [key, r] : m_receivers) {
            if (r == receiver)
                return true;
        }
        return false;
    }

    std::map<Key, Receiver*> m_receivers;
    Key m_next{};
};

using SkinReceiver = ReceiverImpl<int, SkinChangedParam>;
using SkinObserver = ObserverImpl<int, SkinChangedParam>;

// The process-wide skin observer.
SkinObserver& TheSkinObserver();

}  // namespace ravo
