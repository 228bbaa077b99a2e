/*
 * Builds the window both dictionary editors share: a grid and a navigator, both bound to the
 * caller's data source, a Close button and an F1 shortcut. Before each navigator action the hook
 * asks about a Delete and throws OperationAborted when the user declines. After an action, the
 * click signal runs the virtual dbnAddNewClick inside guarded. That handler does nothing here, and
 * subclasses override it. The data source is held by reference, so it has to outlive the editor.
 */
#include "DictionaryEditor.h"

#include "DBGrid.h"
#include "DataSource.h"
#include "Dataset.h"
#include "Guard.h"
#include "Help.h"
#include "Messages.h"
#include "UserError.h"
#include "WidgetImages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

const QString DictionaryEditor::kDeleteQuestion
    = QStringLiteral("Are you about to delete the current record? ");

// The flag list has no maximize hint; the size grip set below still lets the user resize the
// window.
DictionaryEditor::DictionaryEditor(DataSource& source, const QString& caption, int helpContext,
                                   QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowCloseButtonHint)
    , m_source(source)
    , m_helpContext(helpContext)
{
    setWindowTitle(caption);
    setModal(true);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    dbgAddNew = new DBGrid(this);
    dbgAddNew->setObjectName(QStringLiteral("dbgAddNew"));
    dbgAddNew->setDataSource(&source);
    // Only the header row is bold: a copy of its font is made bold and set back on the header.
    QFont bold = dbgAddNew->horizontalHeader()->font();
    bold.setBold(true);
    dbgAddNew->horizontalHeader()->setFont(bold);
    // Stretch factor 1 gives the grid all spare height, while the button panel keeps its natural
    // height.
    layout->addWidget(dbgAddNew, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* bottom = new QHBoxLayout(panel);
    bottom->setContentsMargins(4, 4, 4, 4);
    dbnAddNew = new DBNavigator(panel);
    dbnAddNew->setObjectName(QStringLiteral("dbnAddNew"));
    // Only First, Last, Insert, Delete, Edit, Post and Cancel; Refresh is
    // hidden by the navigator itself.
    dbnAddNew->button(DBNavigator::Button::Prior)->setVisible(false);
    dbnAddNew->button(DBNavigator::Button::Next)->setVisible(false);
    loadNavigatorGlyphs(*dbnAddNew);
    dbnAddNew->setDataSource(&source);
    // The hook is called before the action runs; dbnAddNewBeforeAction throws from it when a
    // delete is declined.
    dbnAddNew->setBeforeAction([this](DBNavigator::Button button) { dbnAddNewBeforeAction(button); });
    // guarded wraps the override, so an error thrown by a subclass handler is dealt with there
    // instead of leaving the signal call.
    connect(dbnAddNew, &DBNavigator::click, this,
            [this](DBNavigator::Button button) { guarded([&] { dbnAddNewClick(button); }); });
    bottom->addWidget(dbnAddNew);
    bottom->addStretch();
    bbClose = new QPushButton(QStringLiteral("Close"), panel);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    bbClose->setToolTip(QStringLiteral("Close window"));
    // Without this, Enter pressed in the grid could press Close, because dialog buttons are
    // auto-default.
    bbClose->setAutoDefault(false);
    connect(bbClose, &QPushButton::clicked, this, &QDialog::close);
    bottom->addWidget(bbClose);
    layout->addWidget(panel);

    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, [this] { FormHelp(); });

    resize(360, 260);
}

void DictionaryEditor::dbnAddNewBeforeAction(DBNavigator::Button button)
{
    // Only Delete asks; every other action goes ahead unasked.
    if (button != DBNavigator::Button::Delete)
        return;
    // A No answer throws OperationAborted out of the hook, so the delete does not go ahead.
    if (!messages().confirm(kDeleteQuestion))
        throw OperationAborted();
}

// Empty on purpose in the base; TfrmAddNew overrides it to react to Post.
void DictionaryEditor::dbnAddNewClick(DBNavigator::Button) { }

void DictionaryEditor::FormHelp()
{
    // The context is the one the subclass passed in, such as 160 for masks or 135 for field types.
    help().show(m_helpContext);
}
