import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { useQueueStore } from '../../shell/stores';
import { installFakeServer } from '../../test/fakeServer';
import { RETOUCH_IMAGE_ORIGIN, useRetouchStore } from '../store';
import { AdjustSection } from './AdjustSection';
import { FaceSwapSection } from './FaceSwapSection';
import { RestylePicker } from './RestylePicker';
import { RetouchCanvas } from './RetouchCanvas';
import { RetouchPanel } from './RetouchPanel';

const OUTPUTS = [
  { filename: 'still.png', type: 'image' },
  { filename: 'clip.mp4', type: 'video' },
  { filename: 'tone.wav', type: 'audio' },
  { filename: 'other.png', type: 'image' },
];

const style = (key: string, category: string) => ({ key, display_name: key, category, thumbnail_url: '' });

beforeEach(() => {
  installFakeServer({
    'GET /api/outputs': { json: { outputs: OUTPUTS } },
    'GET /api/brisquel/luts': { json: { luts: [] } },
  });
  useQueueStore.setState({ outputs: OUTPUTS as never });
});

describe('retouch panel pickers', () => {
  it('From Gallery offers the pictures only', async () => {
    render(<RetouchPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'From Gallery' }));
    await act(async () => undefined);
    const picker = screen.getByTestId('gallery-picker');
    expect(
      within(picker)
        .getAllByRole('img')
        .map((img) => img.getAttribute('alt')),
    ).toEqual(['still.png', 'other.png']);
  });

  it('the restyle categories start with one "All", then each category once', () => {
    useRetouchStore.setState({ restyleStyles: [style('a', 'photo'), style('b', 'anime'), style('c', 'photo')] as never });
    render(<RestylePicker />);
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['All', 'anime', 'photo']);
  });

  it('marks the table that made the picture and says tone is a preview until Apply', () => {
    useRetouchStore.setState({
      currentImage: { width: 1, height: 1 },
      lutList: [
        { key: 'warm', label: 'Warm' },
        { key: 'cool', label: 'Cool' },
      ],
      chosenLut: 'cool',
    });
    render(<AdjustSection />);
    fireEvent.click(screen.getByRole('button', { name: /Color Grade/ }));
    expect(screen.getByRole('button', { name: 'Cool' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: 'Warm' })).toHaveAttribute('aria-pressed', 'false');
    expect(screen.queryByTestId('retouch-tone-preview')).toBeNull();
    act(() => useRetouchStore.getState().setTone('brightness', 20));
    expect(screen.getAllByTestId('retouch-tone-preview')[0]).toHaveTextContent('until you Apply');
  });

  it('the face swap asks for the source face in its own words', () => {
    const face = { index: 0, score: 0.9, thumbnail_b64: 'AAAA' };
    useRetouchStore.setState({
      currentImage: { width: 1, height: 1 },
      faceSwapDetectedFaces: [face],
      faceSwapFacesOrigin: RETOUCH_IMAGE_ORIGIN,
    });
    render(<FaceSwapSection />);
    expect(screen.getByText('Source face:')).toBeInTheDocument();
  });

  it("a file that is no picture is refused in the server's words before it is sent", async () => {
    const reason = 'notes.png is not a picture the studio reads: PNG, JPEG, GIF or WebP';
    const server = installFakeServer({ 'POST /api/brisquel/upload': { status: 400, json: { detail: 'never asked' } } });
    render(
      <>
        <RetouchCanvas />
        <RetouchPanel />
      </>,
    );
    fireEvent.change(screen.getByTestId('retouch-upload'), {
      target: { files: [new File(['notes'], 'notes.png', { type: 'image/png' })] },
    });
    expect(await screen.findByText(reason)).toBeInTheDocument();
    expect(server.sent('POST', '/api/brisquel/upload')).toHaveLength(0);
  });
});
