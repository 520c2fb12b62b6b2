// The loans of message payloads (see MessagePayload.h): a short list of the
// values lent by the sends in progress, on the one UI thread.
#include "platform/MessagePayload.h"

#include <QMetaObject>
#include <QWidget>
#include <utility>
#include <vector>

namespace {

struct Loan {
    intptr_t id;
    std::any ref;
};

std::vector<Loan>& Loans()
{
    static std::vector<Loan> loans;
    return loans;
}

// Far from the small numbers and codes messages carry besides.
intptr_t g_nextId = intptr_t{0x4C00} << 40;

} // namespace

namespace message_payload {

intptr_t Lend(std::any ref)
{
    const intptr_t id = ++g_nextId;
    Loans().push_back({id, std::move(ref)});
    return id;
}

void Return(intptr_t id)
{
    auto& loans = Loans();
    for (auto it = loans.end(); it != loans.begin();) {
        --it;
        if (it->id == id) {
            loans.erase(it);
            return;
        }
    }
}

const std::any* Find(intptr_t id)
{
    for (const Loan& loan : Loans())
        if (loan.id == id)
            return &loan.ref;
    return nullptr;
}

bool PostDelivery(QWidget* target, std::function<void(PWindow&)> deliver)
{
    if (!AsPWindow(target))
        return false;
    // Qt drops a queued call whose context object has been destroyed.
    QMetaObject::invokeMethod(
        target,
        [target, deliver = std::move(deliver)] {
            if (PWindow* pw = AsPWindow(target))
                deliver(*pw);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace message_payload

const char* MessageText(intptr_t lParam)
{
    const std::string* text = MessagePayload<const std::string>(lParam);
    return text ? text->c_str() : nullptr;
}

intptr_t SendTextMessageTo(QWidget* target, unsigned msg, uintptr_t wParam, const char* text)
{
    if (!text)
        return SendMessageTo(target, msg, wParam, 0);
    const std::string copy(text);
    return SendPayloadTo(target, msg, wParam, copy);
}
