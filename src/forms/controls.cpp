/*
 * Wraps the standard system controls, and two window classes of the program's own, as components:
 * each kind makes its window in CreateHandle and adjusts it in HandleCreated once it exists.
 * Values set before the window exists are kept in fields and applied at creation, and after that
 * go to the window directly. Notifications that a parent reflects arrive in Command and
 * ControlColor; panels do the reflecting for their children and also lay them out when resized.
 */
#include "forms/controls.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {
const char kPanelClass[] = "TPanel";
const char kBevelClass[] = "TBevel";
// Every control here is a visible child; WS_CLIPSIBLINGS keeps overlapping siblings from painting
// over each other.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// Only the low byte of a TColor is used as the system colour index, so clWindow (0x80000005) gives
// 5; the brush comes from the system and is not deleted here.
HBRUSH systemBrush(TColor color) {
  return GetSysColorBrush(static_cast<int>(color & 0xFF));
}
}  // namespace

// --- TPanel ---------------------------------------------------------------

void TPanel::CreateHandle(HWND parentWindow) {
  RegisterOwnClass(kPanelClass, 0);
  // WS_CLIPCHILDREN keeps the panel's own painting off its children, and WS_EX_CONTROLPARENT lets
  // Tab move into the controls inside it.
  createWindow(kPanelClass, "", kChild | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parentWindow);
}

LRESULT TPanel::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Notifications from the panel's children go back to the child that sent them; a handled one
  // returns that child's result without the default processing.
  if (ReflectToChild(message, wParam, lParam, result)) return result;
  // Children are laid out again on each resize, and the message still goes on to the default
  // handling.
  if (message == WM_SIZE) AlignChildren();
  return TWinControl::WndProc(message, wParam, lParam);
}

// --- TBevel ---------------------------------------------------------------

void TBevel::CreateHandle(HWND parentWindow) {
  // CS_HREDRAW repaints the whole bevel when its width changes, so the line is never drawn only in
  // part.
  RegisterOwnClass(kBevelClass, CS_HREDRAW);
  createWindow(kBevelClass, "", kChild, 0, parentWindow);
}

LRESULT TBevel::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    RECT line;
    GetClientRect(Handle(), &line);
    // Only the top edge of the client area is drawn, so the bevel's height does not matter.
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    EndPaint(Handle(), &paint);
    return 0;
  }
  return TWinControl::WndProc(message, wParam, lParam);
}

// --- TCaptionedControl ---------------------------------------------------

TCaptionedControl::TCaptionedControl(TWinControl* parent, const char* className,
                                     std::string caption, DWORD style)
    : TWinControl(parent), className_(className), caption_(std::move(caption)), style_(style) {}

void TCaptionedControl::CreateHandle(HWND parentWindow) {
  // The kind's own style is added to the child style shared by all controls here.
  createWindow(className_, caption_.c_str(), kChild | style_, 0, parentWindow);
}

// --- TLabel ---------------------------------------------------------------

TLabel::TLabel(TWinControl* parent, std::string caption)
    : TCaptionedControl(parent, "STATIC", std::move(caption), SS_LEFT) {}

void TLabel::HandleCreated() {
  SIZE extent{};
  // The temporary FontDc lasts until the end of this statement, so the device context stays valid
  // while the caption is measured.
  GetTextExtentPoint32A(FontDc(*this).get(), caption().c_str(), static_cast<int>(caption().size()),
                        &extent);
  // Only the size changes, to the text's extent in screen pixels; the position and z-order stay as
  // they are.
  SetWindowPos(Handle(), nullptr, 0, 0, extent.cx, extent.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- TButton --------------------------------------------------------------

TButton::TButton(TWinControl* parent, std::string caption)
    : TCaptionedControl(parent, "BUTTON", std::move(caption), WS_TABSTOP | BS_PUSHBUTTON) {}

void TButton::CreateHandle(HWND parentWindow) {
  // The dialog keys find the buttons by these identifiers.
  const int id = Default ? IDOK : Cancel ? IDCANCEL : 0;
  createWindow("BUTTON", caption().c_str(),
               kChild | WS_TABSTOP | (Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, parentWindow,
               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void TButton::Click() {
  // Does nothing on a disabled button or without a handler, whether the click comes from the user
  // or from code.
  if (Enabled() && OnClick) OnClick(this);
}

bool TButton::Command(WORD code) {
  // Returning true tells the parent the notification was handled.
  if (code != BN_CLICKED) return false;
  Click();
  return true;
}

// --- TCheckBox ------------------------------------------------------------

TCheckBox::TCheckBox(TWinControl* parent, std::string caption)
    : TCaptionedControl(parent, "BUTTON", std::move(caption), WS_TABSTOP | BS_CHECKBOX) {}

void TCheckBox::HandleCreated() {
  // BS_CHECKBOX is not the automatic kind, so the system never toggles the box itself; the window
  // takes the state that was set before it existed.
  SendMessageA(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::SetChecked(bool checked) {
  // Setting the value the box already has returns early, so no OnClick is raised.
  if (checked == checked_) return;
  checked_ = checked;
  if (HandleAllocated())
    SendMessageA(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) OnClick(this);
}

bool TCheckBox::Command(WORD code) {
  if (code != BN_CLICKED) return false;
  // A user's click toggles through SetChecked, so it raises OnClick in the same way as a change
  // from code.
  SetChecked(!checked_);
  return true;
}

// --- TRadioButton ---------------------------------------------------------

TRadioButton::TRadioButton(TWinControl* parent, std::string caption, bool startsGroup)
    : TCaptionedControl(parent, "BUTTON", std::move(caption),
                        BS_AUTORADIOBUTTON | (startsGroup ? WS_GROUP | WS_TABSTOP : 0)) {}

void TRadioButton::HandleCreated() {
  SendMessageA(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The system checks a button of the group when the user clicks it or
// moves to it with the arrow keys, and clears the others.
bool TRadioButton::Checked() {
  // The system changes the check when the user clicks, so the window's state is read back; before
  // the window exists, the stored value is returned.
  if (HandleAllocated()) checked_ = SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  return checked_;
}

void TRadioButton::SetChecked(bool checked) {
  // Unlike the check box, this raises no event and does not skip an unchanged value.
  checked_ = checked;
  if (HandleAllocated())
    SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// --- TEdit ----------------------------------------------------------------

void TEdit::CreateHandle(HWND parentWindow) {
  // The window is made with the text set before it existed.
  createWindow("EDIT", pendingText_.c_str(),
               kChild | WS_TABSTOP | ES_AUTOHSCROLL | (passwordChar_ ? ES_PASSWORD : 0),
               WS_EX_CLIENTEDGE, parentWindow);
  // A limit of 0 raises the edit control's limit to its maximum.
  SendMessageA(Handle(), EM_SETLIMITTEXT, 0, 0);  // paths of any length
  // The cast to BYTE keeps a character above 0x7F from being sign-extended into the message
  // parameter.
  if (passwordChar_) SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<BYTE>(passwordChar_), 0);
}

std::string TEdit::Text() {
  if (!HandleAllocated()) return pendingText_;
  // One more character for the terminator; the string is then cut to the count actually copied,
  // which can be less than the reported length.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(Handle())) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(Handle(), text.data(), static_cast<int>(text.size()))));
  return text;
}

void TEdit::SetText(const std::string& text) {
  pendingText_ = text;
  if (HandleAllocated()) SetWindowTextA(Handle(), text.c_str());
}

void TEdit::SetColor(TColor color) {
  color_ = color;
  // The whole control is repainted so that ControlColor supplies the new brush.
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

HBRUSH TEdit::ControlColor(HDC dc) {
  // The text background is set to the same system colour as the brush, so typed text has no band
  // of another colour.
  SetBkColor(dc, GetSysColor(static_cast<int>(color_ & 0xFF)));
  return systemBrush(color_);
}

// --- TListBox -------------------------------------------------------------

TListBox::TListBox(TWinControl* parent, bool integralHeight)
    : TWinControl(parent), integralHeight_(integralHeight) {}

void TListBox::CreateHandle(HWND parentWindow) {
  DWORD style = kChild | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
  // Without integral height, the list keeps its exact laid-out height and is not shrunk to a whole
  // number of lines.
  if (!integralHeight_) style |= LBS_NOINTEGRALHEIGHT;
  createWindow("LISTBOX", "", style, WS_EX_CLIENTEDGE, parentWindow);
}

// The designed item height, or the font's own where a stand-in font is
// taller, so that no line is cut off at the bottom.
void TListBox::HandleCreated() {
  // An item height of 0 keeps the list box's default.
  if (!itemHeight_) return;
  TEXTMETRICA metrics{};
  GetTextMetricsA(FontDc(*this).get(), &metrics);
  // For example, if the scaled height is 24 and the font's tmHeight is 26, the items are 26 pixels
  // high.
  SendMessageA(Handle(), LB_SETITEMHEIGHT, 0, std::max<LONG>(Scale(itemHeight_), metrics.tmHeight));
}

// A file dropped on the list is the form's business.
LRESULT TListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES)
    return SendMessageA(GetAncestor(Handle(), GA_ROOT), message, wParam, lParam);
  return TWinControl::WndProc(message, wParam, lParam);
}

bool TListBox::Command(WORD code) {
  // Only a selection change counts as a click; other notifications go unhandled.
  if (code != LBN_SELCHANGE) return false;
  if (OnClick) OnClick(this);
  return true;
}

int TListBox::Count() {
  // These queries call Handle(), so the list's window is made on first use.
  return static_cast<int>(SendMessageA(Handle(), LB_GETCOUNT, 0, 0));
}

std::string TListBox::Item(int index) {
  LRESULT length = SendMessageA(Handle(), LB_GETTEXTLEN, index, 0);
  // An index out of range gives an empty string.
  if (length == LB_ERR) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  LRESULT copied = SendMessageA(Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  // The string is cut to the copied length, which drops the terminator.
  text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

int TListBox::Add(const std::string& item) {
  LRESULT index = SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  // Both error results of LB_ADDSTRING are negative, so either one throws.
  if (index < 0) throw Exception("行を挿入できません");
  return static_cast<int>(index);
}

void TListBox::Delete(int index) {
  SendMessageA(Handle(), LB_DELETESTRING, index, 0);
}

void TListBox::Clear() {
  SendMessageA(Handle(), LB_RESETCONTENT, 0, 0);
}

int TListBox::ItemIndex() {
  return static_cast<int>(SendMessageA(Handle(), LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int index) {
  SendMessageA(Handle(), LB_SETCURSEL, index, 0);
}

void TListBox::BeginUpdate() {
  // Calls can nest: only the first one turns redrawing off.
  if (updating_++ == 0) SendMessageA(Handle(), WM_SETREDRAW, FALSE, 0);
}

void TListBox::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate does nothing; the last one turns redrawing back on
  // and invalidates, because re-enabling redraw does not repaint by itself.
  if (updating_ > 0 && --updating_ == 0) {
    SendMessageA(Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Handle(), nullptr, TRUE);
  }
}

// --- TStatusBar -----------------------------------------------------------

void TStatusBar::CreateHandle(HWND parentWindow) {
  // The bar neither moves itself to the parent's bottom nor resizes itself; its placement is left
  // to the alignment code.
  createWindow(STATUSCLASSNAMEA, "", kChild | SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE, 0,
               parentWindow);
}

void TStatusBar::HandleCreated() {
  // Simple mode gives one text area, which shows any text set before the window existed.
  SendMessageA(Handle(), SB_SIMPLE, TRUE, 0);
  SetSimpleText(text_);
}

void TStatusBar::SetSimpleText(const std::string& text) {
  text_ = text;
  if (HandleAllocated())
    SendMessageA(Handle(), SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(text_.c_str()));
}
