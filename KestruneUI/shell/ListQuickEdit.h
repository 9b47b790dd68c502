#pragma once
// The quick-edit bar at the top of the item context menu (writable libraries
// only): the clicked item's rating as five stars, its picture style, and a
// flag button with its status icon. A star click rates every selected item,
// a style choice gives them all that style (one store write each), and the
// flag button's menu sends the chosen flag command to the client window.
#include <QComboBox>
#include <QToolButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "IKestruneRecord.h"
#include "IStarPainter.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui {

// The flag commands: 30002 no status, 30003-30010 statuses 0-7, 30011 a custom status.
constexpr UINT ID_FLAG_NONE = 30002;
constexpr UINT ID_FLAG_STATUS0 = 30003;
constexpr UINT ID_FLAG_CUSTOM = 30011;


// The rating a click or hover at x (bar coordinates) shows: 0-50 in fives.
int StarRatingAt(int x, int left);

class CQuickEditBar final : public QWidget {
public:
  CQuickEditBar(IStarPainter* stars, HMODULE resources, int textHeight, QWidget* parent = nullptr);

  // The clicked item, the selected ids the choices apply to, the theme's styles.
  void SetRecord(IKestruneRecord* record, std::vector<std::int64_t> selection, const QStringList& styles);
  // Called after any choice: the menu closes.
  std::function<void()> onDone;
  // Called with a flag command for the client window.
  std::function<void(UINT)> onCommand;

  int ShownRating() const { return m_shown; }
  QComboBox* Styles() const { return m_styles; }
  QToolButton* FlagButton() const { return m_flag; }
  QRect StarBox() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void ApplyRating(int rating);
  void ApplyStyle(int index);
  void ShowFlagMenu();
  void Changed();

  IStarPainter* m_stars;
  HMODULE m_resources;
  QComboBox* m_styles;
  QToolButton* m_flag;
  std::vector<std::int64_t> m_selection;
  int m_stored = 0;  // 0-50
  int m_shown = 0;
  int m_status = -1;
  QString m_customStatus;
};

}  // namespace kestruneui
