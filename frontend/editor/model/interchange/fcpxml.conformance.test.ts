// The files we write are checked against the published FCPXML 1.11 DTD, which is kept outside
// the repository, in ../shared/conformance beside it; OSTRELO_CONFORMANCE_DIR overrides that.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { fixtureTimelines } from '../testing/timelines';
import { buildFcpxml } from './fcpxml';

// A linked worktree sits elsewhere; "beside the repository" means beside its main checkout.
function repositoryRoot(): string {
  const here = resolve(import.meta.dirname, '../../../..');
  const common = spawnSync('git', ['rev-parse', '--path-format=absolute', '--git-common-dir'], { cwd: here, encoding: 'utf8' });
  return common.status === 0 ? dirname(common.stdout.trim()) : here;
}

const repoRoot = repositoryRoot();
const conformanceDir = process.env.OSTRELO_CONFORMANCE_DIR ?? resolve(repoRoot, '../shared/conformance');
const dtd = join(conformanceDir, 'fcpxml', 'FCPXMLv1_11.dtd');

describe.skipIf(!existsSync(dtd))('FCPXML against the 1.11 DTD', () => {
  it.each(fixtureTimelines)('$name', ({ state, subtitles }) => {
    const dir = mkdtempSync(join(tmpdir(), 'editor-fcpxml-'));
    try {
      const file = join(dir, 'timeline.fcpxml');
      writeFileSync(
        file,
        buildFcpxml({
          projectName: 'Fixture & "Co"',
          fps: 25,
          width: 1280,
          height: 720,
          tracks: state.tracks,
          clips: state.clips,
          textOverlays: subtitles,
        }),
      );
      const check = spawnSync('xmllint', ['--noout', '--dtdvalid', dtd, file], { encoding: 'utf8' });
      expect(check.stderr).toBe('');
      expect(check.status).toBe(0);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
