// The slot of a video the server keeps: uploaded or picked, jobs get its stored path.
import { uploadVideo } from '../../shell/api/client';
import { generationsPath } from '../../shell/media';
import type { MediaSlotConfig } from './mediaSlot';

export interface StoredVideo {
  path: string;
  filename: string;
}

export const storedVideoSlot: MediaSlotConfig<StoredVideo> = {
  media: 'video',
  uploadedToast: 'Video uploaded',
  async fromFile(file) {
    const { path, filename } = await uploadVideo(file);
    return { path, filename };
  },
  fromOutput: ({ filename }) => ({ path: generationsPath(filename), filename }),
};
