#include "framework/MessageMap.h"

const MessageMap* CCmdTarget::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {{0, 0, nullptr}};
    static const MessageMap map{nullptr, entries};
    return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, UINT commandId) const {
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e->message != 0; ++e)
            if (e->message == message && (message != WM_COMMAND || e->commandId == commandId)) return e;
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT commandId) {
    const MessageMapEntry* e = FindMessageEntry(WM_COMMAND, commandId);
    if (e == nullptr) return FALSE;
    e->handler(*this, commandId, 0);
    return TRUE;
}
