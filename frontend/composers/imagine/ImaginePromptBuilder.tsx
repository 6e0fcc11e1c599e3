import type { KeyboardEvent } from 'react';
import { PromptBlockBuilder } from '../prompt/PromptBlockBuilder';
import { imagineBlockKinds, imagineDisabledRule, newImagineBlockId, type PromptBlock } from '../prompt/promptBlocks';

export interface ImaginePromptBuilderProps {
  blocks: PromptBlock[];
  onChange: (blocks: PromptBlock[]) => void;
  styleKey: string;
  cameraAngle: string;
  onKeyDown: (e: KeyboardEvent<HTMLElement>) => void;
  onSubmit: (blocks: PromptBlock[]) => void;
}

export function ImaginePromptBuilder({ blocks, onChange, styleKey, cameraAngle, onKeyDown, onSubmit }: ImaginePromptBuilderProps) {
  return (
    <PromptBlockBuilder
      kinds={imagineBlockKinds}
      blocks={blocks}
      onChange={onChange}
      newId={newImagineBlockId}
      disabledRule={imagineDisabledRule(styleKey, cameraAngle)}
      onKeyDown={onKeyDown}
      onSubmit={onSubmit}
    />
  );
}
