import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { installFakeServer, jsonResponse } from '../../../test/fakeServer';
import { useEditorStore } from '../../store/editorStore';
import { GapFillModal } from './GapFillModal';

const gap = { trackId: 'V1', start: 2, end: 5 };

async function generate(answer: Parameters<typeof jsonResponse>[0], status = 200) {
  const server = installFakeServer({ 'POST /api/fiskarel/gap-generate': () => jsonResponse(answer, status) });
  const closed: string[] = [];
  render(<GapFillModal open gap={gap} onClose={() => closed.push('closed')} />);
  fireEvent.change(screen.getByPlaceholderText('Describe what to generate for this gap...'), { target: { value: ' waves ' } });
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Generate' })));
  return { server, closed };
}

describe('gap modal', () => {
  it('places the generated clip at the gap start and closes', async () => {
    const { server, closed } = await generate({ path: '/srv/gen.mp4', name: 'gen', duration: 4, width: 320, height: 180 });
    expect(server.sent('POST', '/api/fiskarel/gap-generate')[0].body).toEqual({
      prompt: 'waves',
      mode: 'text-to-video',
      duration: 3,
      project_id: '',
    });
    const placed = useEditorStore.getState().clips.find((c) => c.type === 'video')!;
    expect([placed.startTime, placed.duration, placed.sourcePath]).toEqual([2, 4, '/srv/gen.mp4']);
    expect(closed).toEqual(['closed']);
  });

  it('a refused generation shows the server reason and stays open', async () => {
    const { closed } = await generate({ detail: 'Prompt is too long' }, 400);
    expect(screen.getByText('Prompt is too long')).toBeInTheDocument();
    expect(closed).toEqual([]);
    expect(useEditorStore.getState().clips).toHaveLength(0);
  });

  it('Generate waits for a prompt', () => {
    installFakeServer({});
    render(<GapFillModal open gap={gap} onClose={() => undefined} />);
    expect(screen.getByRole('button', { name: 'Generate' })).toBeDisabled();
  });
});
