// Our report-style list on the system's list view (SysListView32), as far as
// the program uses one: columns, check boxes (optionally one checked row at a
// time), a data value and per-cell colours for each row, rows inserted,
// deleted and moved with the selection following one rule, and cells edited
// in place.
//
// In-place editing starts with a double click on a cell (a single click only
// selects, so a row can be picked for Delete or a move without an editor
// opening) or with BeginCellEdit. The owner's begin handler answers either
// "edit as text" with an edit style (ES_NUMBER for digits only), or declines
// and opens its own drop-down over the cell with ShowCellCombo. A text edit
// ends on Enter or when it loses the focus, and the end handler accepts or
// refuses the text; Escape cancels. A drop-down ends when the user picks an
// entry, which calls the combo end handler; Escape, closing the list without
// a pick or the focus going elsewhere remove it without a call.
//
// The parent must reflect WM_NOTIFY to the list (the dialog layer does;
// another parent calls Control::ReflectNotify): check changes and the cells'
// colours come that way.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/report_rows.h"
#include "ui/win/control.h"
#include "ui/win/gdi_handles.h"

namespace zentaric::ui {

class CComboBox4ListCtrl;

// The owner's answer when a cell's edit begins.
struct CellEditRequest {
  bool declined = true;
  DWORD editStyle = 0;  // ES_* added to the edit field's style

  static CellEditRequest Text(DWORD style = 0) { return {false, style}; }
  static CellEditRequest Declined() { return {}; }
};

class CReportCtrl : public Control {
 public:
  enum class Align { Left, Centre, Right };
  struct Column {
    std::wstring header;
    int width = 100;
    Align align = Align::Left;
  };
  // A cell's own colours; nullopt: the list's.
  struct CellColours {
    std::optional<COLORREF> text;
    std::optional<COLORREF> background;
    friend bool operator==(const CellColours&, const CellColours&) = default;
  };
  // The list's colours, its header's included.
  struct Colours {
    COLORREF background;
    COLORREF text;
    COLORREF selectionBackground;
    COLORREF selectionText;
    COLORREF headerBackground;
    COLORREF headerText;
    COLORREF headerEdge;
  };

  using CheckChanged = std::function<void(int row, bool checked)>;
  using BeginEdit = std::function<CellEditRequest(int row, int column)>;
  // Returns whether the text is taken; a refused text leaves the cell as it was.
  using EndEdit = std::function<bool(int row, int column, const std::wstring& text)>;
  using EndComboEdit = std::function<void(int row, int column, int entry)>;

  // The child ids of the edit field and the drop-down over a cell.
  static constexpr UINT kCellEditId = 0x5A01;
  static constexpr UINT kCellComboId = 0x5A02;
  // Posted to the list when a drop-down over a cell closed or lost the
  // focus: wParam the drop-down's session, lParam how often it went round.
  static constexpr UINT kComboClosedMessage = WM_APP + 0x5A4;

  CReportCtrl();
  ~CReportCtrl() override;

  // ---- columns
  // Inserts a column at position `at` (clamped); its index, or -1.
  int InsertColumn(int at, const Column& column);
  int ColumnCount() const;
  int ColumnWidth(int column) const;
  // LVS_EX_* styles added to those the list has (full-row select, grid lines...).
  void AddExtendedStyle(DWORD styles);
  DWORD ExtendedStyle() const;

  // ---- check boxes
  // Turns the check boxes on; with singleCheck, checking a row unchecks
  // every other row.
  void EnableCheckBoxes(bool singleCheck);
  bool IsSingleCheck() const { return singleCheck_; }
  // Called when the user checks or unchecks a row; not for the rows this
  // object checks or unchecks itself.
  void SetCheckChanged(CheckChanged handler) { checkChanged_ = std::move(handler); }
  bool IsChecked(int row) const;
  // Checks or unchecks a row without calling the handler; in single-check
  // mode checking unchecks the others.
  bool SetChecked(int row, bool checked);
  std::optional<int> FirstCheckedRow() const;

  // ---- rows
  int RowCount() const;
  // Inserts a row at `at` (clamped to the list): the texts of its first
  // columns, its data value. Returns its index, or -1.
  int InsertRow(int at, std::span<const std::wstring> texts, std::intptr_t data = 0);
  int AppendRow(std::span<const std::wstring> texts, std::intptr_t data = 0) {
    return InsertRow(RowCount(), texts, data);
  }
  // Deletes the row; the selection goes to RowSelectedAfterDelete.
  bool DeleteRow(int row);
  void DeleteAllRows();
  // Moves the row (texts, colours, data, check state) to MovedRowPosition
  // and selects it there. Returns where it is now, or nullopt.
  std::optional<int> MoveRow(int row, RowMove move);

  std::wstring CellText(int row, int column) const;
  bool SetCellText(int row, int column, std::wstring_view text);
  bool SetCellColours(int row, int column, const CellColours& colours);
  CellColours GetCellColours(int row, int column) const;
  bool SetRowData(int row, std::intptr_t data);
  std::intptr_t RowData(int row) const;

  // The first selected row.
  std::optional<int> SelectedRow() const;
  // Selects only this row, scrolls it into view and gives the list the focus.
  bool SelectRow(int row);

  // ---- colours
  // The list, its header, its grid lines, border and check boxes, and the
  // cell editors in these colours.
  void SetColours(const Colours& colours);
  const std::optional<Colours>& GetColours() const { return colours_; }

  // ---- in-place editing
  void SetEditHandlers(BeginEdit begin, EndEdit end, EndComboEdit endCombo);
  // As a double click on the cell: asks the begin handler and opens a text
  // edit when it says so. Returns whether a text edit opened.
  bool BeginCellEdit(int row, int column);
  // Shows combo over the cell (a child of this list): the entries, the
  // selected one, its list `visibleRows` entries high, opened; a pick posts
  // Enter's key-down here, which ends the edit with the combo end handler.
  bool ShowCellCombo(CComboBox4ListCtrl& combo, int row, int column, std::span<const std::wstring> entries,
                     int selected, int visibleRows);
  // Ends whatever edit is open without calling a handler.
  void CancelCellEdit();
  bool IsEditingCell() const { return edit_.active || combo_.active; }
  // The edit field or the drop-down over the cell, while one is open.
  HWND CellEditWindow() const;
  // The cell's rectangle in the list's client area (empty when there is none).
  RECT CellRect(int row, int column) const;

  std::optional<LRESULT> OnReflectedNotify(NMHDR& header) override;

 protected:
  void PreSubclassWindow() override;
  void OnWindowGone() override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Row {
    std::intptr_t data = 0;
    std::vector<CellColours> cells;
  };
  // The edit field over a cell: Enter, Escape and the focus going away end it.
  class CellEdit : public Control {
   public:
    explicit CellEdit(CReportCtrl& owner) : owner_(owner) {}

   protected:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

   private:
    CReportCtrl& owner_;
  };
  struct TextEditState {
    bool active = false;
    int row = -1;
    int column = -1;
  };
  struct ComboEditState {
    bool active = false;
    int row = -1;
    int column = -1;
    CComboBox4ListCtrl* combo = nullptr;
    HWND window = nullptr;  // the object is touched only while this is there
    UINT session = 0;
  };

  bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }
  bool ValidCell(int row, int column) const { return ValidRow(row) && column >= 0 && column < ColumnCount(); }
  void SetCheckState(int row, bool checked);
  void UncheckAllBut(int row);
  void OnItemChanged(const NMLISTVIEW& change);
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw) const;
  LRESULT OnHeaderCustomDraw(NMCUSTOMDRAW& draw) const;
  std::optional<LRESULT> OnControlColour(HDC dc) const;
  void FinishTextEdit(bool commit);
  void FinishComboEdit(bool pick);
  void OnComboNotification(UINT code);
  void ApplyColours();
  void InstallCheckPictures();
  void DrawGrid(HDC dc) const;
  void DrawFrame() const;

  std::vector<Row> rows_;
  bool singleCheck_ = false;
  // While this object changes check states itself: no handler calls.
  int quietChecks_ = 0;
  CheckChanged checkChanged_;
  BeginEdit beginEdit_;
  EndEdit endEdit_;
  EndComboEdit endComboEdit_;

  std::optional<Colours> colours_;
  UniqueBrush fieldBrush_;

  CellEdit editControl_{*this};
  UniqueWindow editWindow_;
  TextEditState edit_;
  ComboEditState combo_;
  UINT comboSessions_ = 0;
};

}  // namespace zentaric::ui
