import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { UploadButton } from './slot/UploadButton';

describe('UploadButton', () => {
  it('is reached by Tab, opens the chooser with Enter and hands on the chosen file', async () => {
    const onFile = vi.fn();
    render(<UploadButton accept="video/*" uploading={false} onFile={onFile} testId="file" />);
    const input = screen.getByTestId<HTMLInputElement>('file');
    const opened = vi.spyOn(input, 'click');
    await userEvent.tab();
    expect(screen.getByRole('button', { name: 'Upload' })).toHaveFocus();
    await userEvent.keyboard('{Enter}');
    expect(opened).toHaveBeenCalledTimes(1);
    const file = new File(['x'], 'clip.mp4', { type: 'video/mp4' });
    fireEvent.change(input, { target: { files: [file] } });
    expect(onFile).toHaveBeenCalledWith(file);
    expect(input).toHaveAttribute('accept', 'video/*');
  });

  it('stands still while a file goes up', () => {
    render(
      <UploadButton accept="image/*" uploading onFile={() => undefined} testId="file">
        Choose Reference Image
      </UploadButton>,
    );
    expect(screen.getByRole('button', { name: 'Uploading...' })).toBeDisabled();
  });
});
