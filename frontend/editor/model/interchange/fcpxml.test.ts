import { describe, expect, it } from 'vitest';
import { defaultTitleStyle, makeTrack } from '../defaults';
import { A1, A2, V1, V2, clip, timeline } from '../testing/fixtures';
import { buildFcpxml, escapeXml, formatFcpxmlTime, frameAt } from './fcpxml';
import { fileUrl } from './fileUrl';

const write = (s: ReturnType<typeof timeline>, textOverlays = [] as { id: string; start: number; end: number; text: string }[]) =>
  buildFcpxml({ projectName: 'Demo', fps: 30, width: 1920, height: 1080, tracks: s.tracks, clips: s.clips, textOverlays });

describe('FCPXML', () => {
  it('a fixture timeline with clips on every track, a text clip and a subtitle', () => {
    const s = timeline([
      clip('a', V1, 0, 2.5, { sourcePath: '/m/a.mp4' }),
      clip('b', V2, 1, 1, { sourcePath: '/m/b&c.png', type: 'image' }),
      clip('s', A1, 0, 2.5, { sourcePath: '/m/a.mp4' }),
      clip('w', A2, 0.5, 2, { sourcePath: 'C:\\aud\\m 1.wav' }),
      clip('t', V2, 2, 1, { type: 'text', sourcePath: '', textStyle: { ...defaultTitleStyle, text: 'Big "one"' } }),
    ]);
    expect(write(s, [{ id: 'x', start: 0.2, end: 1.4, text: 'Hi <you>' }])).toBe(
      [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE fcpxml>',
        '<fcpxml version="1.11">',
        '  <resources>',
        '    <format id="r0" name="FFVideoFormat1080p30" frameDuration="1/30s" width="1920" height="1080" />',
        '      <asset id="r1" name="a.mp4">',
        '        <media-rep kind="original-media" src="file:///m/a.mp4" />',
        '      </asset>',
        '      <asset id="r2" name="b&amp;c.png">',
        '        <media-rep kind="original-media" src="file:///m/b%26c.png" />',
        '      </asset>',
        '      <asset id="r3" name="m 1.wav">',
        '        <media-rep kind="original-media" src="file:///C:/aud/m%201.wav" />',
        '      </asset>',
        '      <effect id="r4" name="Basic Title" uid=".../Titles.localized/Bumper:Opener.localized/Basic Title.localized/Basic Title.moti" />',
        '  </resources>',
        '  <library>',
        '    <event name="Demo">',
        '      <project name="Demo">',
        '        <sequence format="r0" duration="90/30s">',
        '          <spine>',
        '          <asset-clip ref="r1" name="a.mp4" offset="0/30s" duration="75/30s" start="0/30s" />',
        '          <asset-clip ref="r2" name="b&amp;c.png" lane="1" offset="30/30s" duration="30/30s" start="0/30s" />',
        '          <title ref="r4" name="Big &quot;one&quot;" lane="1" offset="60/30s" duration="30/30s">',
        '            <text>Big &quot;one&quot;</text>',
        '          </title>',
        '          <audio ref="r1" name="a.mp4" lane="2" offset="0/30s" duration="75/30s" start="0/30s" />',
        '          <audio ref="r3" name="m 1.wav" lane="3" offset="15/30s" duration="60/30s" start="0/30s" />',
        '          <title ref="r4" name="Hi &lt;you&gt;" lane="4" offset="6/30s" duration="36/30s">',
        '            <text>Hi &lt;you&gt;</text>',
        '          </title>',
        '          </spine>',
        '        </sequence>',
        '      </project>',
        '    </event>',
        '  </library>',
        '</fcpxml>',
        '',
      ].join('\n'),
    );
  });

  it('without a track named V1 every track with clips gets a lane, in track order', () => {
    const tracks = [makeTrack('V2', 'video'), makeTrack('V3', 'video'), makeTrack('A1', 'audio')];
    const xml = write(timeline([clip('x', 2, 0, 1, { type: 'audio' }), clip('y', 0, 0, 1)], { tracks }));
    expect(xml).toMatch(/<asset-clip ref="r2" name="y.mp4" lane="1"/);
    expect(xml).toMatch(/<audio ref="r1" name="x.mp4" lane="2"/);
    expect(xml).not.toMatch(/<effect/);
  });

  it('empty blocks keep their own line; nothing refers to a resource that is not there', () => {
    const xml = write(timeline([clip('t', V1, 0, 1, { type: 'text', sourcePath: '' }), clip('nofile', V2, 0, 1, { sourcePath: '' })]));
    expect(xml).toContain('          <spine>\n          <title ref="r1" name="Title Text" offset="0/30s" duration="30/30s">');
    expect(xml).toContain('          </title>\n\n\n          </spine>');
    expect(xml).toContain('<effect id="r1"');
    expect(xml).not.toContain('<asset');
    expect(write(timeline([]))).toContain(
      '    <format id="r0" name="FFVideoFormat1080p30" frameDuration="1/30s" width="1920" height="1080" />\n\n  </resources>',
    );
  });

  it.each([
    ['/srv/out/a b.mp4', 'file:///srv/out/a%20b.mp4'],
    ['C:\\media\\a&b.mp4', 'file:///C:/media/a%26b.mp4'],
    ['d:/x/#1 50%.mov', 'file:///d:/x/%231%2050%25.mov'],
    ['\\\\nas\\share\\clip.mp4', 'file://nas/share/clip.mp4'],
    ['/srv/ünïcode.mp4', 'file:///srv/%C3%BCn%C3%AFcode.mp4'],
    ['/srv/bad\uD800.mp4', 'file:///srv/bad%EF%BF%BD.mp4'],
  ])('%s becomes %s', (path, url) => {
    expect(fileUrl(path)).toBe(url);
  });

  it('escapes the five characters in order and drops what XML cannot hold', () => {
    expect(escapeXml(`a&b<c>"d"'e'`)).toBe('a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;');
    expect(escapeXml('&lt;')).toBe('&amp;lt;');
    expect(escapeXml('bell\u0007 tab\t line\n')).toBe('bell tab\t line\n');
  });

  // Back-to-back V1 clips whose edges fall between frames, their linked sound, and a subtitle
  // that runs past the last clip: each item read back as its first frame and length.
  it.each([24, 25, 30, 60])('at %i fps every item lies on the frame grid, V1 end to end, all within the sequence', (fps) => {
    const lengths = [3.34, 3.34, 3.32, 0.5 + 0.5 / fps, 2.333];
    const starts = lengths.map((_, i) => lengths.slice(0, i).reduce((a, b) => a + b, 0));
    const s = timeline(starts.flatMap((start, i) => [clip(`v${i}`, V1, start, lengths[i]), clip(`a${i}`, A1, start, lengths[i])]));
    const xml = buildFcpxml({
      projectName: 'Grid',
      fps,
      width: 1920,
      height: 1080,
      tracks: s.tracks,
      clips: s.clips,
      textOverlays: [{ id: 'late', start: starts[4], end: starts[4] + 9, text: 'late' }],
    });
    const frames = (text: string) => Number(text.split('/')[0]);
    const sequence = frames(/<sequence [^>]*duration="([^"]+)"/.exec(xml)![1]);
    const items = [...xml.matchAll(/<(asset-clip|audio|title) [^>]*?(lane="\d+" )?offset="([^"]+)" duration="([^"]+)"/g)].map((m) => ({
      main: m[1] === 'asset-clip' && !m[2],
      first: frames(m[3]),
      end: frames(m[3]) + frames(m[4]),
    }));
    expect(items).toHaveLength(11);
    const main = items.filter((item) => item.main);
    expect(main.slice(1).map((item) => item.first)).toEqual(main.slice(0, -1).map((item) => item.end));
    expect(main[0].first).toBe(0);
    expect(main[main.length - 1].end).toBe(sequence);
    expect(sequence).toBe(frameAt(starts[4] + lengths[4], fps));
    for (const item of items) expect(item.end).toBeLessThanOrEqual(sequence);
  });

  it('a V1 clip that runs into the next ends where the next begins, as in the film', () => {
    const xml = write(timeline([clip('a', V1, 0, 3), clip('b', V1, 2, 2)]));
    expect(xml).toContain('name="a.mp4" offset="0/30s" duration="60/30s"');
    expect(xml).toContain('name="b.mp4" offset="60/30s" duration="60/30s"');
  });

  it.each([
    [2.5, 30, '75/30s'],
    [0, 30, '0/30s'],
    [1.01, 25, '25/25s'],
  ])('%d s at %i fps is %s', (seconds, fps, text) => {
    expect(formatFcpxmlTime(seconds, fps)).toBe(text);
  });
});
