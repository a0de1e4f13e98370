/*
 * Plays a presentation full screen, with a tool bar, keys, mouse clicks and a timer that all drive
 * one sequence. Each of these inputs ends in step, which changes the sequence and then brings the
 * timer, the buttons and the shown slide in line with it. The slide after the shown one is read
 * ahead, and image buffers travel between the screen and the preparation to be used again. The
 * presentation is borrowed through a pointer, so it must outlive the show. Hiding the window,
 * however it comes about, closes the sequence.
 */
#include "playback/show/show_player.h"

#include "playback/show/show_icons.h"
#include "playback/show/show_keys.h"
#include "playback/show/slide_screen.h"
#include "presentation/label_text.h"
#include "presentation/presentation.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvello {

namespace {

constexpr int ToolBarHeight = 37;
constexpr int ButtonHeight = 31;
constexpr int SpeedButtonWidth = 34;
// Centres the buttons: (37 - 31) / 2 leaves 3 pixels above them.
constexpr int ButtonTop = (ToolBarHeight - ButtonHeight) / 2;
QFont pixelFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

ShowPlayer::ShowPlayer(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmshow"));
    setWindowTitle(tr("Parvello. Play Show"));
    setWindowModality(Qt::ApplicationModal);
    setFont(pixelFont(font(), 13, false));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    env = new SlideScreen(this);
    layout->addWidget(env, 1);
    // The tool bar must exist before the event filter is installed below, since that covers only
    // the children present by then.
    buildToolBar();
    layout->addWidget(ToolBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &ShowPlayer::tick);

    // The player sees every key first, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void ShowPlayer::buildToolBar() {
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAccessibleName(tr("Show controls"));
    ToolBar1->setFixedHeight(ToolBarHeight);
    ToolBar1->setFocusPolicy(Qt::StrongFocus);
    ToolBar1->setAutoFillBackground(true);

    // Laid out as fixed positions: a separator of 8, six speed buttons, a separator of 29, Quit,
    // and the label panel taking the rest.
    int x = 8;
    btnrun = speedButton("btnrun", tr("Play"), x);
    btnrun->setIcon(showIcon(ShowIcon::Play));
    // `x +=` moves on before the button is placed, so the six buttons start at 8, 42, 76, 110, 144
    // and 178.
    btnstop = speedButton("btnstop", tr("Pause"), x += SpeedButtonWidth);
    btnstop->setIcon(showIcon(ShowIcon::Pause));
    btnrew = speedButton("btnrew", tr("Rewind( Go to first slide)"), x += SpeedButtonWidth);
    btnrew->setIcon(showIcon(ShowIcon::First));
    btnprev = speedButton("btnprev", tr("Previous Slide"), x += SpeedButtonWidth);
    btnprev->setIcon(showIcon(ShowIcon::Previous));
    btnnext = speedButton("btnnext", tr("Next Slide"), x += SpeedButtonWidth);
    btnnext->setIcon(showIcon(ShowIcon::Next));
    btnlast = speedButton("btnlast", tr("Last Slide"), x += SpeedButtonWidth);
    btnlast->setIcon(showIcon(ShowIcon::Last));
    // Clears the last button and the separator: 178 + 34 + 29 puts Quit at 241, and the label
    // panel then starts at 313.
    x += SpeedButtonWidth + 29;

    btnrun->setCheckable(true);
    btnstop->setCheckable(true);
    // The group keeps at most one of Play and Pause down.
    m_playGroup = new QButtonGroup(this);
    m_playGroup->addButton(btnrun);
    m_playGroup->addButton(btnstop);

    btnquit = new QPushButton(tr("Quit"), ToolBar1);
    btnquit->setObjectName(QStringLiteral("btnquit"));
    btnquit->setToolTip(tr("Exit"));
    btnquit->setAccessibleName(tr("Quit"));
    btnquit->setAccessibleDescription(tr("Exit"));
    btnquit->setFont(pixelFont(font(), 17, true));
    btnquit->setGeometry(x, ButtonTop, 72, ButtonHeight);
    x += 72;

    pnllabel = new QLabel(ToolBar1);
    pnllabel->setObjectName(QStringLiteral("pnllabel"));
    // Heard as the slide's label itself; a name here would hide it.
    pnllabel->setAccessibleDescription(tr("Slide label"));
    pnllabel->setFrameShape(QFrame::Panel);
    pnllabel->setFrameShadow(QFrame::Raised);
    pnllabel->setAlignment(Qt::AlignCenter);
    // A label is the user's text, shown as typed: never read as markup, which could load local
    // files or hide the text.
    pnllabel->setTextFormat(Qt::PlainText);
    pnllabel->setFont(pixelFont(font(), 13, true));
    // The width is 0 until the tool bar's resize event reaches eventFilter, which sets it.
    pnllabel->setGeometry(x, ButtonTop, 0, ButtonHeight);
    ToolBar1->installEventFilter(this);

    connect(btnrun, &QToolButton::clicked, this, &ShowPlayer::play);
    connect(btnstop, &QToolButton::clicked, this, &ShowPlayer::pause);
    connect(btnrew, &QToolButton::clicked, this, &ShowPlayer::first);
    connect(btnprev, &QToolButton::clicked, this, &ShowPlayer::previous);
    connect(btnnext, &QToolButton::clicked, this, &ShowPlayer::next);
    connect(btnlast, &QToolButton::clicked, this, &ShowPlayer::last);
    connect(btnquit, &QPushButton::clicked, this, &QWidget::close);
}

QToolButton* ShowPlayer::speedButton(const char* name, const QString& hint, int x) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setIconSize(QSize(16, 16));
    button->setGeometry(x, ButtonTop, SpeedButtonWidth, ButtonHeight);
    return button;
}

// Starts a show and returns false when the sequence refuses the slides; the player's own fields
// and the window are then left as they were.
bool ShowPlayer::open(Presentation& presentation, std::int32_t defaultDuration,
                      const QColor& background) {
    std::vector<std::uint32_t> intervals;
    // One interval per slide, in slide order, so that the sequence's indexes are also the
    // presentation's.
    intervals.reserve(static_cast<std::size_t>(presentation.count()));
    for (const trslide& slide : presentation.slides())
        intervals.push_back(slideInterval(slide.duration, defaultDuration));
    // A copy of the state, since followTimer has to compare it with the state after the change.
    const ShowState before = m_sequence.state();
    if (!m_sequence.open(std::move(intervals)))
        return false;
    m_presentation = &presentation;
    // The slides may have changed since the last show: nothing read ahead still holds.
    m_ahead = Prepared{};
    // No slide has this index, so nothing counts as presented yet.
    m_presented = -1;
    env->setBackground(background);
    followTimer(before);
    followButtons();
    // Covering the screen also where no window manager acts on the full-screen request.
    const QScreen* where = parentWidget() ? parentWidget()->screen() : QWidget::screen();
    setGeometry(where->geometry());
    showFullScreen();
    present(m_sequence.current());
    raise();
    activateWindow();
    ToolBar1->setFocus();
    return true;
}

// Runs one change of the sequence and lets everything visible follow. A change that leaves the
// index alone, such as Next where there is no further slide to go to, does not draw the slide
// again.
template <typename Step> void ShowPlayer::step(Step&& change) {
    const ShowState before = m_sequence.state();
    change();
    followTimer(before);
    followButtons();
    if (m_sequence.current() != m_presented)
        present(m_sequence.current());
}

void ShowPlayer::play() {
    step([this] { m_sequence.play(); });
}
void ShowPlayer::pause() {
    step([this] { m_sequence.pause(); });
}
void ShowPlayer::first() {
    step([this] { m_sequence.first(); });
}
void ShowPlayer::previous() {
    step([this] { m_sequence.previous(); });
}
void ShowPlayer::next() {
    step([this] { m_sequence.next(); });
}
void ShowPlayer::last() {
    step([this] { m_sequence.last(); });
}
void ShowPlayer::tick() {
    step([this] { m_sequence.tick(); });
}

void ShowPlayer::followTimer(const ShowState& before) {
    const ShowState& now = m_sequence.state();
    if (!timerCounts(now)) {
        Timer1->stop();
        // The interval is stored without starting the timer. The bound keeps the conversion to int
        // in range.
        if (now.intervalMs <= LongestTimerInterval)
            Timer1->setInterval(static_cast<int>(now.intervalMs));
        return;
    }
    // Setting the same interval again leaves a running countdown alone.
    if (!timerCounts(before) || !Timer1->isActive() || now.intervalMs != before.intervalMs)
        Timer1->start(static_cast<int>(now.intervalMs));
}

void ShowPlayer::followButtons() {
    switch (m_sequence.state().down) {
    case PlayButton::None:
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for the moment. setChecked does not emit clicked, so play and pause are not
        // called from here.
        m_playGroup->setExclusive(false);
        btnrun->setChecked(false);
        btnstop->setChecked(false);
        m_playGroup->setExclusive(true);
        break;
    case PlayButton::Play:
        btnrun->setChecked(true);
        break;
    case PlayButton::Pause:
        btnstop->setChecked(true);
        break;
    }
}

void ShowPlayer::present(int index) {
    // Usually the slide has been read ahead; after a jump or a step back it is read now, and the
    // caller waits for it.
    if (m_ahead.index != index)
        prepare(index, m_ahead);
    if (m_ahead.failure.isEmpty())
        m_spare = env->swapImage(std::move(m_ahead.image));
    else
        env->showMessage(m_ahead.failure);
    // The image has been moved out, so the entry must no longer pass for a prepared slide.
    m_ahead.index = -1;
    m_presented = index;
    // The presentation may have become shorter than the sequence, so the label is read only for an
    // index that still exists.
    const bool known = index < m_presentation->count();
    // The panel has one line; line breaks in the label show as blanks.
    pnllabel->setText(
        known ? QString::fromStdString(singleLineLabel(m_presentation->slide(index).label))
              : QString());
    env->paintChange();
    emit slidePresented(index);
    // The next slide is read once this one is on the screen.
    QTimer::singleShot(0, this, &ShowPlayer::prepareAhead);
}

// Fills `into` with either a picture or a failure text. The index is set in both cases, so a slide
// that failed ahead of time is not read a second time before its message is shown.
void ShowPlayer::prepare(int index, Prepared& into) {
    into.index = index;
    into.failure.clear();
    if (index >= m_presentation->count()) {
        // Indexes start at 0 and the user's numbering at 1, so index 4 is reported as slide 5.
        into.failure = tr("Slide %1 is no longer in the presentation.").arg(index + 1);
        return;
    }
    if (Status loaded = m_presentation->loadPicture(index, m_decoded); !loaded) {
        into.failure = tr("Slide %1 could not be read: %2")
                           .arg(index + 1)
                           .arg(QString::fromStdString(loaded.error().message));
        return;
    }
    // Hands the spare buffer over to be filled, so its memory can serve again.
    into.image = std::move(m_spare);
    toScreenImage(m_decoded, into.image);
}

void ShowPlayer::prepareAhead() {
    const int following = m_presented + 1;
    // The call arrives later through the event loop, when the player may be hidden already. With 5
    // slides and index 4 shown, following is 5 and there is nothing left to read.
    if (!isVisible() || m_presented < 0 || following >= m_sequence.count() ||
        m_ahead.index == following)
        return;
    prepare(following, m_ahead);
}

// Returns true when the key was a command and has been carried out, which tells both callers not
// to pass it on.
bool ShowPlayer::handleKey(int key) {
    switch (commandForKey(key)) {
    case ShowCommand::None:
        return false;
    case ShowCommand::First:
        first();
        break;
    case ShowCommand::Previous:
        previous();
        break;
    case ShowCommand::Next:
        next();
        break;
    case ShowCommand::Last:
        last();
        break;
    case ShowCommand::Quit:
        close();
        break;
    }
    return true;
}

bool ShowPlayer::eventFilter(QObject* watched, QEvent* event) {
    // Taking the key here keeps a focused button from reacting as well: Space moves to the next
    // slide and does not press the button.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    // A click on the slide moves on, as a presentation remote's button does.
    if (watched == env && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The click is used up here and does not reach the slide widget.
        next();
        return true;
    }
    if (watched == ToolBar1 && event->type() == QEvent::Resize)
        pnllabel->resize(labelPanelWidth(ToolBar1->width(), pnllabel->x()), pnllabel->height());
    // Other events go on to the widget they were meant for.
    return QWidget::eventFilter(watched, event);
}

void ShowPlayer::keyPressEvent(QKeyEvent* event) {
    // Serves keys sent to the player itself, since the filter sits on its children.
    if (!handleKey(event->key()))
        QWidget::keyPressEvent(event);
}

void ShowPlayer::hideEvent(QHideEvent* event) {
    // Quit and its key call close, which hides the window and so ends here. Going through step
    // makes the timer and the buttons follow the closed sequence.
    step([this] { m_sequence.close(); });
    QWidget::hideEvent(event);
}

} // namespace parvello
