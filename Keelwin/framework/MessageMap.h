#pragma once
// Message maps: a class that handles window messages lists them in a static
// table, and the lookup walks from the most derived class towards its bases,
// so a derived class overrides a base's entry simply by listing the message
// again. Each entry holds a small adapter (a captureless lambda made by the
// ON_... macros below) that unpacks WPARAM and LPARAM and calls the class's
// member function with typed arguments; the table itself stays plain data.
//
//   class CMyDlg : public CDialogEx {
//       afx_msg void OnPaint();
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialogEx)
//       ON_WM_PAINT()
//       ON_COMMAND(IDOK, &CDialog::OnOK)
//   END_MESSAGE_MAP()
#include <windows.h>

// Marks message handlers in class declarations; it has no effect on the code.
#define afx_msg

class CCmdTarget;

using MessageHandler = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    UINT message;            // 0 ends a table
    UINT commandId;          // for WM_COMMAND: the command's id; otherwise 0
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* (*base)();  // the base class's map; nullptr at the root
    const MessageMapEntry* entries;
};

// The root of the class tree: objects that are not copied.
class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject() = default;
};

// An object that receives messages or commands through a message map.
class CCmdTarget : public CObject {
public:
    virtual const MessageMap* GetMessageMap() const;

    // The entry for a message (and, for WM_COMMAND, a command id), most
    // derived class first; nullptr when no class in the chain lists it.
    const MessageMapEntry* FindMessageEntry(UINT message, UINT commandId) const;

    // Runs the handler of a command from this object's map; FALSE when the
    // map has none.
    virtual BOOL OnCmdMsg(UINT commandId);

protected:
    static const MessageMap* GetThisMessageMap();
};

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const MessageMap* GetThisMessageMap();     \
                                                      \
public:                                               \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
    const MessageMap* theClass::GetThisMessageMap() {                                   \
        using ThisClass [[maybe_unused]] = theClass;                                    \
        using ThisBaseClass = baseClass;                                                \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                           \
            {0, 0, nullptr}};                                                       \
        static const MessageMap map{&ThisBaseClass::GetThisMessageMap, entries};   \
        return &map;                                                                \
    }

// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND()                                                         \
    {WM_SYSCOMMAND, 0, [](CCmdTarget& t, WPARAM w, LPARAM l) -> LRESULT {          \
         static_cast<ThisClass&>(t).OnSysCommand(static_cast<UINT>(w), l);         \
         return 0;                                                                 \
     }},

// void OnPaint()
#define ON_WM_PAINT()                                                              \
    {WM_PAINT, 0, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {                   \
         static_cast<ThisClass&>(t).OnPaint();                                     \
         return 0;                                                                 \
     }},

// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                      \
    {WM_QUERYDRAGICON, 0, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {           \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass&>(t).OnQueryDragIcon()); \
     }},

// void OnDestroy()
#define ON_WM_DESTROY()                                                            \
    {WM_DESTROY, 0, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {                 \
         static_cast<ThisClass&>(t).OnDestroy();                                   \
         return 0;                                                                 \
     }},

// LRESULT OnMessage(WPARAM wParam, LPARAM lParam): a message of the
// program's own (WM_APP and above), given as &Class::Function.
#define ON_MESSAGE(message, memberFunction)                                        \
    {static_cast<UINT>(message), 0, [](CCmdTarget& t, WPARAM w, LPARAM l) -> LRESULT { \
         return (static_cast<ThisClass&>(t).*(memberFunction))(w, l);               \
     }},

// A command (menu item, accelerator, Enter or Esc in a dialog) bound to a
// member function without arguments, given as &Class::Function.
#define ON_COMMAND(id, memberFunction)                                             \
    {WM_COMMAND, static_cast<UINT>(id), [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT { \
         (static_cast<ThisClass&>(t).*(memberFunction))();                          \
         return 0;                                                                 \
     }},
