#pragma once

#include "commission/RuleTargetCatalog.h"

#include <QWidget>

class QPushButton;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::staff {

class CommissionRuleModel;

// 提成方案: the commission table edited in place. 新增 adds a rule at the end, 删除 takes the
// current one away, 保存 checks every rule (the first problem is shown with the cursor on it)
// and stores the table in one transaction. A window with unsaved edits asks before it closes.
class Tfm_commission final : public QWidget
{
    Q_OBJECT

public:
    explicit Tfm_commission(AppContext &context, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    CommissionRuleModel *ruleModel() const { return m_model; }

    void addRule();
    void deleteRule();
    // True when the table was stored (or there was nothing to store).
    bool save();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void activate();
    bool reloadRules();
    bool reloadCatalog();
    void commitOpenEditor();
    void updateButtons();
    void closeWindow();
    QString levelName(const QVariant &code) const;

    AppContext &m_context;
    CommissionRuleModel *m_model;
    DataGrid *m_grid;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_save;
    QPushButton *m_close;
    RuleTargetCatalog m_catalog;
};

} // namespace kirn::staff
