/*
 * Holds the fixed text of the web show's page, split where the slides go. The first part ends
 * inside the open main element, the caller writes its figure elements there, and the second part
 * closes that element and adds the tool bar and the script. The only thing filled in at run time
 * is the background colour, which replaces a marker in the style. The two parts and the figures
 * share a contract: the script finds slides by their class and reads the data-ms and data-label
 * attributes from each.
 */
#include "playback/web/web_show_page.h"

#include <cstdio>

namespace parvello {

namespace {

// Nothing may be fetched: pictures come from data URIs, style and script from the page itself.
constexpr std::string_view Head = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'; base-uri 'none'; form-action 'none'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Parvello. Play Show</title>
<style>
html, body { margin: 0; height: 100%; overflow: hidden; font: 13px sans-serif; }
body { display: flex; flex-direction: column; background: @BACKGROUND@; }
#env { flex: 1; min-height: 0; position: relative; }
.slide { position: absolute; inset: 0; margin: 0; display: flex; align-items: center;
         justify-content: center; }
.slide[hidden] { display: none; }
.slide img { max-width: 100%; max-height: 100%; width: auto; height: auto; }
#ToolBar1 { flex: none; height: 37px; display: flex; align-items: center; gap: 0;
            padding: 0 5px 0 8px; background: #f0f0f0; border-top: 1px solid #a0a0a0; }
#ToolBar1 button { height: 31px; width: 34px; padding: 0; }
#ToolBar1 svg { display: block; margin: auto; fill: #282828; }
#ToolBar1 button[aria-pressed="true"] { background: #c8d8f0; border-style: inset; }
#ToolBar1 #btnquit { width: 72px; margin-left: 29px; font-weight: bold; font-size: 17px; }
#pnllabel { flex: 1; height: 31px; line-height: 31px; margin-left: 0; text-align: center;
            font-weight: bold; border: 1px outset #d0d0d0; overflow: hidden; white-space: nowrap;
            text-overflow: ellipsis; }
</style>
</head>
<body data-current="0" data-playing="false">
<main id="env" aria-label="Slide">
)page";

// The named delimiter is needed because the text contains a parenthesis followed by a quote, in
// the Rewind button's title, which would end a plain raw string. The script stands after the
// figures because it collects them once, as it runs. It needs at least one slide, since it begins
// with show(0). Each change of slide or playing state goes through schedule, which drops the old
// timer first, so no two timers run together and a slide reached by hand gets its full time. With
// three slides, tick on index 2 finds 2 + 1 >= 3 and stops playing.
constexpr std::string_view End = R"page(</main>
<div id="ToolBar1" role="toolbar" aria-label="Show controls">
<button id="btnrun" title="Play" aria-label="Play" aria-pressed="false"><svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true"><path fill="#289639" d="M4 3L13 8L4 13Z"/></svg></button>
<button id="btnstop" title="Pause" aria-label="Pause" aria-pressed="false"><svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true"><path d="M4 3h3v10H4zM9 3h3v10H9z"/></svg></button>
<button id="btnrew" title="Rewind( Go to first slide)" aria-label="Rewind( Go to first slide)"><svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true"><path fill="#2864be" d="M2 3h2v10H2zM9 3L4 8L9 13zM14 3L9 8L14 13z"/></svg></button>
<button id="btnprev" title="Previous Slide" aria-label="Previous Slide"><svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true"><path fill="#2864be" d="M11 3L5 8L11 13z"/></svg></button>
<button id="btnnext" title="Next Slide" aria-label="Next Slide"><svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true"><path fill="#2864be" d="M5 3L11 8L5 13z"/></svg></button>
<button id="btnlast" title="Last Slide" aria-label="Last Slide"><svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true"><path fill="#2864be" d="M2 3L7 8L2 13zM7 3L12 8L7 13zM12 3h2v10h-2z"/></svg></button>
<button id="btnfull" title="Full Screen" aria-label="Full Screen"><svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true"><path fill="none" stroke="#282828" stroke-width="1.6" d="M2 6V2h4M10 2h4v4M14 10v4h-4M6 14H2v-4"/></svg></button>
<button id="btnquit" title="Exit" aria-label="Quit">Quit</button>
<div id="pnllabel" role="status" aria-label="Slide label"></div>
</div>
<script>
(function () {
  "use strict";
  var slides = Array.prototype.slice.call(document.querySelectorAll(".slide"));
  var label = document.getElementById("pnllabel");
  var run = document.getElementById("btnrun");
  var stop = document.getElementById("btnstop");
  var current = 0, playing = false, timer = null;

  function schedule() {
    if (timer !== null) { clearTimeout(timer); timer = null; }
    var ms = Number(slides[current].getAttribute("data-ms"));
    // 0 stands for a slide that stays until the user moves on.
    if (playing && ms > 0) timer = setTimeout(tick, ms);
  }
  function show(index) {
    slides[current].hidden = true;
    current = index;
    slides[current].hidden = false;
    label.textContent = slides[current].getAttribute("data-label");
    document.body.setAttribute("data-current", String(current));
    schedule();
  }
  function setPlaying(on) {
    playing = on;
    run.setAttribute("aria-pressed", String(on));
    stop.setAttribute("aria-pressed", String(!on));
    document.body.setAttribute("data-playing", String(on));
    schedule();
  }
  function tick() {
    timer = null;
    // After the last slide the show stops on it.
    if (current + 1 >= slides.length) setPlaying(false); else show(current + 1);
  }
  function first() { show(0); }
  function previous() { if (current > 0) show(current - 1); }
  function next() { if (current + 1 < slides.length) show(current + 1); }
  function last() { show(slides.length - 1); }
  function quit() {
    setPlaying(false);
    if (document.fullscreenElement) document.exitFullscreen();
  }
  function fullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
  }

  run.addEventListener("click", function () { setPlaying(true); });
  stop.addEventListener("click", function () { setPlaying(false); });
  document.getElementById("btnrew").addEventListener("click", first);
  document.getElementById("btnprev").addEventListener("click", previous);
  document.getElementById("btnnext").addEventListener("click", next);
  document.getElementById("btnlast").addEventListener("click", last);
  document.getElementById("btnfull").addEventListener("click", fullScreen);
  document.getElementById("btnquit").addEventListener("click", quit);
  // A click on the slide moves on, as a presentation remote's button does.
  document.getElementById("env").addEventListener("click", next);
  document.addEventListener("keydown", function (event) {
    var actions = { End: last, Home: first, ArrowLeft: previous, ArrowUp: previous,
                    PageUp: previous, Backspace: previous, ArrowRight: next, ArrowDown: next,
                    PageDown: next, " ": next, x: quit, X: quit };
    var action = actions[event.key];
    if (!action) return;
    // Space on a focused button presses that button.
    if (event.key === " " && event.target.closest && event.target.closest("button")) return;
    event.preventDefault();
    action();
  });
  show(0);
})();
</script>
</body>
</html>
)page";

} // namespace

// Builds the page's first part with the colour as a CSS hex value. It works on a copy, so the
// constant text keeps its marker for the next call.
std::string webShowPageStart(Rgb background) {
    // Room for the number sign, six hex digits and the terminating zero. Each channel is padded to
    // two digits, so 240, 240, 240 gives #f0f0f0 and a channel of 5 gives 05.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", background.r, background.g, background.b);
    std::string page(Head);
    const std::string_view marker = "@BACKGROUND@";
    // The marker has to stay in the text above, spelled the same way. If it were not found, find
    // would return npos and replace would throw std::out_of_range. Only the first occurrence is
    // replaced, so a second use of the colour in the style would need a loop here.
    page.replace(page.find(marker), marker.size(), colour);
    return page;
}

// Needs no filling in, so it returns a view of the constant without copying. The text lives as
// long as the program, and the view with it.
std::string_view webShowPageEnd() {
    return End;
}

} // namespace parvello
