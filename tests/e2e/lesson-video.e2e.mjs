// A lesson's video in the real window: the page asks the shell for the media
// address of an open preview lesson and plays it in a video element. The clip
// is longer than the 2 MiB the shell fetches at a time, so the page only
// learns its whole length and plays it through if the shell's media server
// serves it across windows; the web view's own range requests for the later
// part (its demuxer seeks to the clip's index at the end) reach the stand-in's
// video host, and a seek near the end plays on to the end.
//
// Before the seek, another local process floods the media server with more
// connections than the window has descriptors (it runs under the limit most
// desktops give a program), half of them with half a request head: the
// server keeps only a few of them, and meanwhile the window's own commands
// reach the API and the video plays on from the seek.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { command, openApp, patience } from './harness.mjs';
import { standin, waitFor } from './signin.mjs';

const LESSON = 2011; // "Yin, yang and the lines", an open preview
const COURSE = 201;
const VIDEO_PATH = '/app/video/courses/201/2011.webm';
const WINDOW = 2097152;
const FILE_LIMIT = 1024;
const FLOOD = 1500;
// The most connections the media server keeps open.
const MEDIA_CONNECTIONS = 32;

// Opens `count` connections to the media server at `port`, as any local
// process could: every other one sends half a request head and waits, the
// rest send nothing. Answers how many the server has closed, and an end.
async function openFlood(port, tokenPath, count) {
  const sockets = [];
  let closed = 0;
  await Promise.all(
    Array.from(
      { length: count },
      (_, i) =>
        new Promise((resolve, reject) => {
          const socket = connect({ host: '127.0.0.1', port });
          sockets.push(socket);
          socket.once('error', reject);
          socket.on('error', () => {}); // a reset after the connect is a close like any other
          socket.on('close', () => {
            closed += 1;
          });
          socket.once('connect', () => {
            if (i % 2 === 1) socket.write(`GET ${tokenPath}/academy/lessons/${LESSON}?locale=en&preview=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n`);
            resolve();
          });
        }),
    ),
  );
  return { closed: () => closed, end: () => sockets.forEach((s) => s.destroy()) };
}

// The ranges the shell asked the video host for, as [first, last] bytes.
const videoRanges = async () => {
  const log = await standin('/__standin/requests');
  return log
    .filter((r) => r.path === VIDEO_PATH)
    .map((r) => /^bytes=(\d+)-(\d+)$/.exec(Object.fromEntries(r.headers).range ?? ''))
    .filter(Boolean)
    .map((m) => [Number(m[1]), Number(m[2])]);
};

const videoState = (driver) =>
  driver.executeScript(
    `const v = document.getElementById('e2e-lesson-video');
     const buffered = [];
     for (let i = 0; i < v.buffered.length; i += 1) buffered.push([v.buffered.start(i), v.buffered.end(i)]);
     return { error: window.__videoError, time: v.currentTime, duration: v.duration, seeking: v.seeking, ended: v.ended,
              paused: v.paused, readyState: v.readyState, networkState: v.networkState, buffered };`,
  );

// Playback runs on the media pipeline's own clock, in real time: the 12 s clip
// plays through within this on a quiet machine (a slower one stretches it by
// the harness's factor). When it runs out, the message says where the element
// and its requests stood.
const PLAYBACK_WAIT_MS = 30000;
async function waitForPlayback(driver, script, what) {
  try {
    await waitFor(driver, script, what, { timeout: PLAYBACK_WAIT_MS });
  } catch (error) {
    const state = await videoState(driver).catch((e) => `state unreadable: ${e}`);
    const ranges = await videoRanges().catch((e) => `ranges unreadable: ${e}`);
    throw new Error(`${what}: element ${JSON.stringify(state)}; ranges asked of the video host ${JSON.stringify(ranges)}`, {
      cause: error,
    });
  }
}

describe('lesson video', () => {
  let app;
  before(async () => {
    app = await openApp({ fileLimit: FILE_LIMIT });
    await standin('/__standin/requests', { method: 'DELETE' });
  });
  after(async () => app?.close());

  it('plays a preview lesson across windows and seeks near its end', async () => {
    const { driver } = app;
    const source = await command(driver, 'get_academy_video_source', { lessonId: LESSON, locale: 'en', preview: true });
    assert.equal(source.ok, true, source.error);
    assert.match(source.value, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{64}\/academy\/lessons\/2011\?locale=en&preview=1$/);

    await driver.executeScript(
      `const video = document.createElement('video');
       video.id = 'e2e-lesson-video';
       video.muted = true;
       video.src = arguments[0];
       document.body.appendChild(video);
       window.__videoError = null;
       video.addEventListener('error', () => { window.__videoError = 'media error ' + (video.error && video.error.code); });
       video.play().catch((e) => { window.__videoError = String(e); });`,
      source.value,
    );
    await waitForPlayback(
      driver,
      `const v = document.getElementById('e2e-lesson-video');
       return window.__videoError || v.currentTime > 1;`,
      'the video did not play',
    );
    const playing = await videoState(driver);
    assert.equal(playing.error, null);
    assert.equal(Math.round(playing.duration), 12, 'the page knows the whole length, past the first window');

    const ranges = await videoRanges();
    assert.deepEqual(ranges[0], [0, WINDOW - 1], 'the first window');
    // Every later range is one the web view asked for itself. Where it starts
    // depends on the demuxer (the clip's index, or the end of what it read),
    // and one that meets the clip's end is cut there; one of them reaches past
    // the first window, and none is longer than a window.
    assert.ok(
      ranges.slice(1).some(([, last]) => last >= WINDOW),
      `no later range of the web view's own past the first window: ${JSON.stringify(ranges)}`,
    );
    for (const [first, last] of ranges) {
      assert.ok(last >= first && last - first + 1 <= WINDOW, `a range of more than a window: ${JSON.stringify(ranges)}`);
    }

    const { port, pathname } = new URL(source.value);
    const flood = await openFlood(Number(port), pathname.slice(0, pathname.indexOf('/academy/')), FLOOD);
    try {
      // The server has taken the whole flood when it has closed all but the
      // few it keeps.
      const deadline = Date.now() + patience(60000);
      while (flood.closed() < FLOOD - MEDIA_CONNECTIONS) {
        assert.ok(Date.now() < deadline, `the media server holds ${FLOOD - flood.closed()} of ${FLOOD} connections open`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const lessons = await command(driver, 'list_academy_lessons', { courseId: COURSE, locale: 'en' });
      assert.equal(lessons.ok, true, lessons.error);
      assert.ok(lessons.value.items.some((lesson) => lesson.id === LESSON), JSON.stringify(lessons.value));

      await driver.executeScript(`document.getElementById('e2e-lesson-video').currentTime = 11;`);
      await waitForPlayback(
        driver,
        `const v = document.getElementById('e2e-lesson-video');
         return window.__videoError || (!v.seeking && (v.ended || v.currentTime > 11.2));`,
        'the seek did not play on',
      );
    } finally {
      flood.end();
    }
    const seeked = await videoState(driver);
    assert.equal(seeked.error, null);
    assert.ok(seeked.time > 11.2, `played on from the seek: ${JSON.stringify(seeked)}`);
  });
});
